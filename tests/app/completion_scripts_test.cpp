#include "options/completion_scripts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/option_table.hpp"
#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"

namespace morvane::options {
namespace {

using testing::Quoted;
using testing::RunTool;
using testing::TempDir;
using testing::ToolInstalled;
using testing::ToolRun;

// A directory of files of every ending a mode may want, in any case, a
// sub-directory and a name that begins with a dash; and the three scripts
// written from Morvane's own table.
class CompletionScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.bmp", "B.PNG", "c.gif", "d.JPG", "e.scr",
                             "f.zx0", "g.txt", "-h.bmp"}) {
      files_.Write(name, "");
    }
    files_.MakeDir("sub");
    const FileEndings endings = MorvaneFileEndings();
    scripts_.Write("morvane.bash", BashCompletion(MorvaneOptions(), endings));
    scripts_.Write("_morvane", ZshCompletion(MorvaneOptions(), endings));
    scripts_.Write("morvane.fish", FishCompletion(MorvaneOptions(), endings));
  }

  TempDir files_;
  TempDir scripts_;
};

// The words the bash completion offers for `words`, the last the one being
// completed, one a line.
std::string BashOffers(const std::string& script, const std::string& dir,
                       const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& word : words) array += " " + Quoted(word);
  const ToolRun run =
      RunTool("cd " + Quoted(dir) +
              " && bash -c 'source \"$0\"; COMP_WORDS=(\"$@\"); "
              "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _morvane; "
              "printf \"%s\\n\" \"${COMPREPLY[@]}\" | LC_ALL=C sort' " +
              Quoted(script) + array);
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

TEST_F(CompletionScriptsTest, BashCompletesOptionsValuesAndTheModesFiles) {
  if (!ToolInstalled("bash")) GTEST_SKIP() << "bash is not installed";
  struct Case {
    std::vector<std::string> words;
    std::string offers;
  };
  const std::vector<Case> kCases = {
      {{"morvane", "--di"}, "--dither=\n"},
      {{"morvane", "--co"}, "--color\n--color=\n--colour\n--colour=\n"},
      {{"morvane", "--zx0="}, "--zx0=classic\n"},
      // Where '=' breaks words, as it does by default.
      {{"morvane", "--dither", "=", ""},
       "atkinson\nfloyd-steinberg\nnone\nordered\n"},
      {{"morvane", "--fit", "=", "c"}, "crop\n"},
      {{"morvane", "--bright", "="}, "auto\noff\non\n"},
      {{"morvane", "--include=a"}, "--include=asm\n"},
      {{"morvane", "--include", ""}, "asm\nc\n"},
      {{"morvane", "--colour", "=", "e"}, "exact\n"},
      {{"morvane", "--tap-name", ""}, "\n"},
      // Files: bitmaps by default, every picture in a picture mode, screen
      // files added by --screens, only screen files with --to-png.
      {{"morvane", ""}, "-h.bmp\na.bmp\nsub\n"},
      {{"morvane", "--mono", "--", ""},
       "-h.bmp\nB.PNG\na.bmp\nc.gif\nd.JPG\nsub\n"},
      {{"morvane", "--colour=exact", "d"}, "d.JPG\n"},
      {{"morvane", "--screens", ""}, "-h.bmp\na.bmp\ne.scr\nsub\n"},
      {{"morvane", "--to-png", ""}, "e.scr\nf.zx0\nsub\n"},
      // After "--" a word with a dash is a file.
      {{"morvane", "--", "-"}, "-h.bmp\n"},
  };
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& word : c.words) line += "[" + word + "]";
    SCOPED_TRACE(line);
    EXPECT_EQ(BashOffers(scripts_.Join("morvane.bash"), files_.path(), c.words),
              c.offers);
  }
}

TEST_F(CompletionScriptsTest, FishCompletesOptionsValuesAndTheModesFiles) {
  if (!ToolInstalled("fish")) GTEST_SKIP() << "fish is not installed";
  const std::string script = scripts_.Join("morvane.fish");
  EXPECT_EQ(RunTool("fish --no-execute " + Quoted(script)).status, 0);
  struct Case {
    std::string line;
    std::string offers;  // the candidates, without their descriptions
  };
  const std::vector<Case> kCases = {
      {"morvane --fit=", "--fit=crop\n--fit=pad\n--fit=stretch\n"},
      {"morvane --zx0=", "--zx0=classic\n"},
      {"morvane ", "-h.bmp\na.bmp\nsub/\n"},
      {"morvane --colour ", "-h.bmp\nB.PNG\na.bmp\nc.gif\nd.JPG\nsub/\n"},
      {"morvane --to-png ", "e.scr\nf.zx0\nsub/\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const ToolRun run =
        RunTool("cd " + Quoted(files_.path()) +
                " && fish --no-config -c 'source $argv[1]; "
                "complete -C$argv[2] | cut -f1 | LC_ALL=C sort' " +
                Quoted(script) + " " + Quoted(c.line));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, c.offers);
  }
}

TEST_F(CompletionScriptsTest, ZshReadsItsScript) {
  if (!ToolInstalled("zsh")) GTEST_SKIP() << "zsh is not installed";
  const ToolRun run = RunTool("zsh -n " + Quoted(scripts_.Join("_morvane")));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

// Every option of the table is offered, by each of its names.
TEST_F(CompletionScriptsTest, EveryOptionIsCompleted) {
  const FileEndings endings = MorvaneFileEndings();
  const std::string bash = BashCompletion(MorvaneOptions(), endings);
  const std::string zsh = ZshCompletion(MorvaneOptions(), endings);
  const std::string fish = FishCompletion(MorvaneOptions(), endings);
  for (const CompletedOption& option : CompletedOptions(MorvaneOptions())) {
    for (const std::string& name : option.names) {
      SCOPED_TRACE(name);
      EXPECT_NE(bash.find(" " + name), std::string::npos);
      if (name == "--") continue;
      EXPECT_NE(zsh.find("'" + name), std::string::npos);
      EXPECT_NE(fish.find((name.size() == 2 ? " -s " : " -l ") +
                          name.substr(name.size() == 2 ? 1 : 2)),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace morvane::options
