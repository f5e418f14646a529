#include "options/help_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/in_process_run.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace morvane::options {
namespace {

using testing::Result;
using testing::RunInProcess;
using testing::TempDir;

// The words of an example's command line, "*.scr" standing for the screen
// files in `dir` as a shell would give them.
std::vector<std::string> ExampleArguments(const HelpExample& example,
                                          const TempDir& dir) {
  std::vector<std::string> args;
  std::string_view rest = example.arguments;
  while (!rest.empty()) {
    const std::size_t space = std::min(rest.find(' '), rest.size());
    const std::string word(rest.substr(0, space));
    rest.remove_prefix(std::min(space + 1, rest.size()));
    if (word != "*.scr") {
      args.push_back(word);
      continue;
    }
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (name.ends_with(".scr")) args.push_back(name);
    }
  }
  return args;
}

// The names an example says it writes: its words with a dot that are no
// argument of its command line.
std::vector<std::string> NamesWritten(const HelpExample& example) {
  std::vector<std::string> names;
  std::string_view rest = example.what;
  while (!rest.empty()) {
    const std::size_t space = std::min(rest.find(' '), rest.size());
    std::string word(rest.substr(0, space));
    rest.remove_prefix(std::min(space + 1, rest.size()));
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) {
      word.pop_back();
    }
    if (word.find('.') != std::string::npos && word != "NAME.scr.png" &&
        std::string_view(example.arguments).find(word) ==
            std::string_view::npos) {
      names.push_back(word);
    }
  }
  return names;
}

bool HasFile(const TempDir& dir, const std::string& name) {
  const std::vector<std::string> names = dir.Names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Each example of --help, run in turn in one directory as a user would
// type it: it is no usage error, converts, and writes what it says.
TEST(HelpTextTest, EveryExampleRunsAndWritesWhatItSays) {
  TempDir dir;
  testing::CurrentDirectory here(dir.path());
  // Pictures are read by their bytes, whatever their names say.
  dir.Write("photo.jpg", testing::MakeSampleBitmap(1));
  dir.Write("logo.png", testing::MakeSampleBitmap(2));
  for (const HelpExample& example : kHelpExamples) {
    SCOPED_TRACE(example.arguments);
    const Result result = RunInProcess(ExampleArguments(example, dir));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const std::string& name : NamesWritten(example)) {
      EXPECT_TRUE(HasFile(dir, name)) << name;
    }
  }
  // The last example turned every screen the others made into a picture.
  for (const char* name : {"photo.scr.png", "logo.scr.png"}) {
    EXPECT_TRUE(HasFile(dir, name)) << name;
  }
  EXPECT_TRUE(UsageText().ends_with(Examples()));
}

TEST(HelpTextTest, TheShortNameOfHelpPrintsIt) {
  const Result result = RunInProcess({"-h"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, UsageText());
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace morvane::options
