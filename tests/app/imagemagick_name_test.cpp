// ImageMagick found by a name that is ImageMagick, by the tests' helper and
// by the benchmarks' one alike: a `convert` on PATH may be another program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"

namespace morvane::app {
namespace {

using testing::TempDir;

// PATH set for the test's length, and put back after.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_) {
      setenv("PATH", old_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// A stand-in program that prints `version` for -version.
void StandIn(const TempDir& dir, const std::string& name,
             const std::string& version) {
  dir.Write(name, "#!/bin/sh\necho '" + version + "'\n", 0755);
}

TEST(ImageMagickName, OnlyANameThatIsImageMagick) {
  const std::string other = "Version: 2.0 another picture converter";
  const std::string magick = "Version: ImageMagick 6.9.11-60 Q16";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> programs;
    std::string found;  // "" when none is ImageMagick
  };
  const std::vector<Case> kCases = {
      {"another program's convert", {{"convert", other}}, ""},
      {"nothing at all", {}, ""},
      {"ImageMagick's convert", {{"convert", magick}}, "convert"},
      {"magick beside another convert",
       {{"convert", other}, {"magick", magick}},
       "magick"},
      {"the versioned name first",
       {{"convert", other}, {"magick", magick}, {"convert-im6.q16", magick}},
       "convert-im6.q16"},
  };
  const std::string helper =
      std::string(MORVANE_SOURCE_DIR) + "/bench/imagemagick.sh";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, version] : c.programs) StandIn(dir, name, version);
    const ScopedPath path(dir.path());
    EXPECT_EQ(testing::ImageMagickConvert(), c.found);
    const testing::ToolRun bench = testing::RunTool("/bin/sh -c '. " + helper +
                                                    " && imagemagick_convert'");
    if (c.found.empty()) {
      EXPECT_EQ(bench.status, 1) << bench.output;
      EXPECT_NE(bench.output.find("ImageMagick is needed"), std::string::npos)
          << bench.output;
    } else {
      EXPECT_EQ(bench.status, 0) << bench.output;
      EXPECT_EQ(bench.output, c.found + "\n");
    }
  }
}

}  // namespace
}  // namespace morvane::app
