// The picture libraries are loaded when the first picture of their kind is
// read, and only then; without one, its pictures are refused with the
// loader's reason and the others still read. Each case runs the picture
// probe, a process of its own, since a library once loaded stays.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"

namespace morvane::picture {
namespace {

using testing::TempDir;

struct ProbeRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Forks a child that points its output at a capture file, runs set_up and then becomes the probe.
// Since set_up runs in the child, what it changes there, such as the mount namespace, leaves the
// test process alone. Statuses 120 to 122 mean the child failed before the probe started; 121 is
// the one for a failed set_up.
ProbeRun RunProbe(const std::vector<std::string>& files,
                  const std::function<bool()>& set_up = {}) {
  TempDir capture;
  const std::string out_path = capture.Join("out");
  ProbeRun run;
  run.status = testing::RunInChild([&] {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return 120;
    // Both streams share one file, so a message on stderr also counts among the lines.
    dup2(out, 1);
    dup2(out, 2);
    if (set_up && !set_up()) return 121;
    std::vector<std::string> args = {MORVANE_PICTURE_PROBE};
    args.insert(args.end(), files.begin(), files.end());
    // These pointers reach into the strings of args, so args must not change after this loop.
    // execv needs the closing null.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails, as on success it does not return.
    return 122;
  });
  std::istringstream text(testing::ReadFile(out_path));
  for (std::string line; std::getline(text, line);) run.lines.push_back(line);
  return run;
}

// The paths on the probe's closing "loaded:" line.
std::vector<std::string> LoadedPaths(const ProbeRun& run) {
  std::vector<std::string> paths;
  // The empty check must come first, since back() on an empty vector is undefined.
  if (run.lines.empty() || !run.lines.back().starts_with("loaded:")) {
    ADD_FAILURE() << "the probe ended without its loaded: line";
    return paths;
  }
  // Skips the 7 characters of "loaded:" and splits the rest at whitespace, so a path with a space
  // in it would come out as two.
  std::istringstream text(run.lines.back().substr(7));
  for (std::string path; text >> path;) paths.push_back(path);
  return paths;
}

std::vector<std::string> LoadedNames(const ProbeRun& run) {
  std::vector<std::string> names;
  for (const std::string& path : LoadedPaths(run)) {
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
    names.push_back(path.substr(path.rfind('/') + 1));
  }
  return names;
}

class PictureLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolInstalled("convert")) {
      GTEST_SKIP() << "convert is not installed (Debian package imagemagick; "
                      "scripts/deps test installs it)";
    }
    for (const std::string extension : {"png", "gif", "jpg", "bmp"}) {
      const std::string path = dir_.Join("rose." + extension);
      // rose: is ImageMagick's built-in picture of 70 x 46 pixels, the size expected of the probe
      // below.
      const testing::ToolRun run =
          testing::RunTool("convert rose: " + testing::Quoted(path));
      // A fatal failure here keeps the test body from running, so the bodies can index files_ 0 to
      // 3 unchecked.
      ASSERT_EQ(run.status, 0) << run.output;
      files_.push_back(path);
    }
  }

  TempDir dir_;
  // The tests' kStems and kFormats follow this order, with bmp last as it has no library.
  std::vector<std::string> files_;  // png, gif, jpg, bmp
};

TEST_F(PictureLibrariesTest, EachLibraryIsLoadedOnlyForItsOwnPictures) {
  const ProbeRun none = RunProbe({files_[3]});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(LoadedNames(none), std::vector<std::string>{})
      << "a BMP needs no library";
  const char* const kStems[] = {"libpng", "libgif", "libjpeg"};
  for (int i = 0; i < 3; ++i) {
    const ProbeRun one = RunProbe({files_[i]});
    EXPECT_EQ(one.status, 0) << files_[i];
    const std::vector<std::string> names = LoadedNames(one);
    ASSERT_EQ(names.size(), 1u) << files_[i] << ": " << one.lines.back();
    EXPECT_TRUE(names[0].starts_with(kStems[i])) << names[0];
  }
}

// Hidden under /dev/null in a mount namespace of the probe's own, a
// library cannot be loaded.
TEST_F(PictureLibrariesTest, WithoutItsLibraryAFormatIsRefusedWithTheReason) {
  // A first run with nothing hidden finds the path of each library on this machine. The loop
  // relies on the paths coming in the order of files_.
  const ProbeRun all = RunProbe(files_);
  ASSERT_EQ(all.status, 0);
  const std::vector<std::string> libraries = LoadedPaths(all);
  ASSERT_EQ(libraries.size(), 3u) << all.lines.back();
  const char* const kFormats[] = {"PNG", "GIF", "JPEG"};
  const char* const kStems[] = {"libpng", "libgif", "libjpeg"};
  for (int hidden = 0; hidden < 3; ++hidden) {
    SCOPED_TRACE(libraries[hidden]);
    const std::string& library = libraries[hidden];
    const ProbeRun run = RunProbe(files_, [&library] {
      // The mounts are made private first, as under shared propagation the bind mount would also
      // appear outside the new namespace.
      return unshare(CLONE_NEWNS) == 0 &&
             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
             mount("/dev/null", library.c_str(), nullptr, MS_BIND, nullptr) ==
                 0;
    });
    if (run.status == 121) {
      GTEST_SKIP() << "cannot hide a library in a mount namespace (needs root)";
    }
    EXPECT_EQ(run.status, 1);
    // Four pictures, a line each, and the closing "loaded:" line.
    ASSERT_EQ(run.lines.size(), 5u);
    for (int i = 0; i < 4; ++i) {
      const std::string& line = run.lines[i];
      // hidden stops at 2, so the BMP at index 3 always takes the other branch and kFormats[i]
      // stays in range.
      if (i == hidden) {
        const std::string refusal =
            files_[i] + ": cannot read " + kFormats[i] + " pictures: ";
        EXPECT_TRUE(line.starts_with(refusal)) << line;
        // The search starts after the prefix, so a match in the picture's own path does not count.
        EXPECT_NE(line.find(kStems[i], refusal.size()), std::string::npos)
            << "the loader's reason names the library: " << line;
      } else {
        EXPECT_EQ(line, files_[i] + ": 70 x 46");
      }
    }
  }
}

}  // namespace
}  // namespace morvane::picture
