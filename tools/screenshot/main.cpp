// morvane_screenshot DIR: runs the real morvane at 80 x 25 in a
// pseudo-terminal read by libvterm, walks it through a fixed picture tree and
// writes the screens it shows as SVG images into DIR:
//   selector.svg    the list with three marked files and the bar on another
//   conversion.svg  the list again, with the last conversion's messages below
//   rejected.svg    the message window for a file that is not accepted
//   quit.svg        the quit question
//   preview.svg     the list at 160 x 50 with the preview beside it
//   colour-preview.svg  the same with --screens and 24-bit colours: a
//                   screen file in its colours
// Every step waits for what the program must show and fails loudly when it
// does not come, so a picture never shows a half-drawn screen.
//
// morvane_screenshot --check DIR compares the screens with the images in DIR
// instead and fails when any differs, so that committed images cannot drift
// away from what the program shows.

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fixture.hpp"
#include "pty_picture.hpp"
#include "support/pty_harness.hpp"
#include "svg_writer.hpp"

namespace morvane::screenshot {
namespace {

constexpr std::string_view kDown = "\x1B[B";
constexpr std::string_view kUp = "\x1B[A";
constexpr std::string_view kEnd = "\x1B[F";
constexpr std::string_view kInsert = "\x1B[2~";
constexpr std::string_view kRight = "\x1B[C";
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kEsc = "\x1B";
constexpr std::string_view kSpace = " ";

using Environment =
    std::vector<std::pair<std::string, std::optional<std::string>>>;

class Walk {
 public:
  Walk(const PictureTree& tree, std::string dir, bool check, int columns = 80,
       int rows = 25, std::vector<std::string> arguments = {},
       Environment environment = {})
      : session_(Options(tree, columns, rows, std::move(arguments),
                         std::move(environment))),
        dir_(std::move(dir)),
        check_(check) {}

  void Press(std::string_view keys) { session_.Send(keys); }

  // Waits until every text is on the screen and the output has settled.
  void Expect(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) {
      if (!session_.WaitForText(text)) {
        throw std::runtime_error("the screen never showed \"" +
                                 std::string(text) + "\"; it shows:\n" +
                                 session_.ScreenText());
      }
    }
    if (!session_.WaitQuiet()) {
      throw std::runtime_error("the program never stopped drawing");
    }
  }

  void Save(const std::string& file_name, std::string_view title) {
    const std::string path = dir_ + "/" + file_name;
    const std::string svg = PictureToSvg(PictureFromSession(session_), title);
    if (check_) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream committed;
      committed << in.rdbuf();
      if (!in || committed.str() != svg) {
        std::fprintf(stderr,
                     "morvane_screenshot: %s is not what the program shows "
                     "now; run scripts/screenshots and commit the images\n",
                     path.c_str());
        ++differences_;
      }
      return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    std::printf("%s\n", path.c_str());
  }

  int differences() const { return differences_; }

  int Finish() {
    const std::optional<testing::PtyExit> exit = session_.WaitExit();
    if (!exit) throw std::runtime_error("the program did not end");
    return exit->Status();
  }

 private:
  static testing::PtyOptions Options(const PictureTree& tree, int columns,
                                     int rows,
                                     std::vector<std::string> arguments,
                                     Environment extra) {
    testing::PtyOptions options;
    options.argv = {MORVANE_BINARY};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.env = {
        {"TZ", "UTC"}, {"NO_COLOR", std::nullopt}, {"COLORTERM", std::nullopt}};
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    options.working_directory = tree.pictures();
    options.columns = columns;
    options.rows = rows;
    return options;
  }

  testing::PtySession session_;
  std::string dir_;
  bool check_;
  int differences_ = 0;
};

void ExpectScreenFile(const PictureTree& tree, const std::string& name) {
  struct stat info {};
  const std::string path = tree.pictures() + "/" + name;
  if (stat(path.c_str(), &info) != 0 || info.st_size != 6144) {
    throw std::runtime_error("the conversion wrote no 6144-byte " + path);
  }
}

// The list at 160 x 50 with the preview of the picture under the bar
// beside it; returns the number of images that differ.
int TakePreviewScreenshot(const std::string& dir, bool check) {
  const PictureTree tree(/*with_scene=*/true);
  Walk walk(tree, dir, check, 160, 50);
  walk.Expect({"Select file :", "title screen.bmp"});
  // ".." archive tiles intro level1 level2 logo moon: the bar on moon.bmp.
  for (int i = 0; i < 7; ++i) walk.Press(kDown);
  walk.Expect({"1:2  Windows bitmap, 40-byte header, bottom-up"});
  walk.Save("preview.svg",
            "Morvane's file list in a terminal of 160 x 50, with the picture "
            "under the bar shown beside it");
  walk.Press(kEsc);
  walk.Expect({"Do you want to quit this program ?"});
  walk.Press(kRight);
  walk.Press(kEnter);
  const int status = walk.Finish();
  if (status != 0) {
    throw std::runtime_error("the program ended with status " +
                             std::to_string(status));
  }
  return walk.differences();
}

// The same at 160 x 50 with --screens on a terminal of 24-bit colours, the
// bar on a screen file shown in its own colours; returns the number of
// images that differ.
int TakeColourPreviewScreenshot(const std::string& dir, bool check) {
  const PictureTree tree(/*with_scene=*/true, /*with_screens=*/true);
  Walk walk(tree, dir, check, 160, 50, {"--screens"},
            {{"COLORTERM", "truecolor"}});
  walk.Expect({"Select file :", "title screen.bmp"});
  // ".." archive tiles intro level1 level2 logo moon.bmp moon.scr.
  for (int i = 0; i < 8; ++i) walk.Press(kDown);
  walk.Expect({"1:2  6912 bytes"});
  walk.Save("colour-preview.svg",
            "Morvane's file list at 160 x 50 with --screens: the screen file "
            "under the bar beside it in its own colours");
  walk.Press(kEsc);
  walk.Expect({"Do you want to quit this program ?"});
  walk.Press(kRight);
  walk.Press(kEnter);
  const int status = walk.Finish();
  if (status != 0) {
    throw std::runtime_error("the program ended with status " +
                             std::to_string(status));
  }
  return walk.differences();
}

int TakeScreenshots(const std::string& dir, bool check) {
  const PictureTree tree;
  Walk walk(tree, dir, check);
  walk.Expect({"Select file :", "title screen.bmp"});

  // The list: ".." archive tiles intro level1 level2 logo photo "title
  // screen". Mark intro and level1, skip level2, mark logo; the bar ends on
  // photo.bmp.
  for (int i = 0; i < 3; ++i) walk.Press(kDown);
  walk.Press(kInsert);
  walk.Press(kInsert);
  walk.Press(kDown);
  walk.Press(kInsert);
  walk.Expect({"Selected : 3"});
  walk.Save("selector.svg",
            "Morvane's file list: three marked files in yellow and the "
            "highlight bar on another file");

  walk.Press(kEnter);
  walk.Expect({"Saving : logo.scr", "Succesfully completed.", "Selected : 0"});
  walk.Save("conversion.svg",
            "Morvane's file list after converting three files, the last "
            "conversion's messages below it");
  for (const char* name : {"intro.scr", "level1.scr", "logo.scr"}) {
    ExpectScreenFile(tree, name);
  }

  walk.Press(kEnd);
  walk.Press(kUp);
  walk.Press(kEnter);
  walk.Expect({"File : photo.bmp", "Press any key."});
  walk.Save("rejected.svg",
            "Morvane's message window for a file that is not 256x192 "
            "monochrome, waiting for a key");
  walk.Press(kSpace);
  walk.Expect({"Select file :"});

  walk.Press(kEsc);
  walk.Expect({"Do you want to quit this program ?"});
  walk.Save("quit.svg", "Morvane's quit question, No selected");

  walk.Press(kRight);
  walk.Press(kEnter);
  const int status = walk.Finish();
  if (status != 0) {
    throw std::runtime_error("the program ended with status " +
                             std::to_string(status));
  }
  const int differences = walk.differences() +
                          TakePreviewScreenshot(dir, check) +
                          TakeColourPreviewScreenshot(dir, check);
  return differences == 0 ? 0 : 1;
}

}  // namespace
}  // namespace morvane::screenshot

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: morvane_screenshot [--check] DIR\n");
    return 2;
  }
  try {
    return morvane::screenshot::TakeScreenshots(argv[argc - 1], check);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "morvane_screenshot: %s\n", error.what());
    return 1;
  }
}
