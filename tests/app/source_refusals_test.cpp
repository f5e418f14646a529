// Sources the pipeline turns away before converting them: each gets its
// "File : " line, and a directory is told as one, in every mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/in_process_run.hpp"
#include "app/window_report.hpp"
#include "support/scripted_keys.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"
#include "support/test_console.hpp"

namespace morvane::app {
namespace {

using testing::AsText;
using testing::AsymmetricPicture;
using testing::Lines;
using testing::MakeBitmap;
using testing::Result;
using testing::RunInProcess;
using testing::TempDir;
using testing::TestConsole;

// A 256 x 192 monochrome BMP: a source of the default mode, and a picture
// of the picture modes whatever it is named.
std::string Bitmap() { return AsText(MakeBitmap(AsymmetricPicture())); }

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The lines of a source converted into NAME.scr alone.
std::string ConvertedLines(const std::string& source,
                           const std::string& screen) {
  return Lines({"File : " + source, "Converting", "Saving : " + screen,
                "Succesfully completed."});
}

// Fault: a source refused before it was read (its output would be the
// source itself, or another source of the run wrote it) got only its
// standard error line, where a rejected one gets its "File : " line too.
TEST(SourceRefusalsTest, ARefusedSourceGetsItsFileLine) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    // Each written with a bitmap's bytes, converted in this order.
    std::vector<std::string> sources;
    // The one refused: the last, after the others converted into NAME.scr.
    std::string refusal;
  };
  const Case kCases[] = {
      {"the same name, plain",
       {},
       {"a.BMP", "a.bmp"},
       "a.bmp: refused: its "
       "screen file was already written from "},
      {"the same name, in colour",
       {"--colour"},
       {"a.png", "a.PNG"},
       "a.PNG: refused: its screen file was already written from "},
      {"the same name, monochrome",
       {"--mono"},
       {"a.gif", "a.GIF"},
       "a.GIF: refused: its screen file was already written from "},
      {"its own output, plain",
       {},
       {"x.scr"},
       "x.scr: refused: its screen file would be the file itself"},
      {"its own output, in colour",
       {"--colour"},
       {"x.scr"},
       "x.scr: refused: its screen file would be the file itself"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> args = c.options;
    for (const std::string& source : c.sources) {
      args.push_back(dir.Write(source, Bitmap()));
    }
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 1);
    std::string out;
    for (std::size_t i = 0; i + 1 < c.sources.size(); ++i) {
      out += ConvertedLines(dir.Join(c.sources[i]), dir.Join("a.scr"));
    }
    out += Lines({"File : " + dir.Join(c.sources.back())});
    EXPECT_EQ(result.out, out);
    std::string refusal = "morvane: " + dir.Join(c.refusal);
    if (c.sources.size() > 1) refusal += dir.Join(c.sources.front());
    EXPECT_EQ(result.err, refusal + "\n");
  }
}

// Fault: a directory named as a source was "Access denied", which it is
// not, and in the list a directory that reached a conversion (a marked
// file replaced by one) ended the program with the fatal report. It is told
// as a directory, in every mode, and the files after it still convert.
TEST(SourceRefusalsTest, ADirectoryIsToldAsOne) {
  struct Case {
    std::vector<std::string> mode;
    const char* directory;
  };
  const Case kCases[] = {{{}, "folder.bmp"},
                         {{"--colour"}, "folder.png"},
                         {{"--colour=exact"}, "folder.png"},
                         {{"--mono"}, "folder.jpg"},
                         {{"--screens"}, "folder.bmp"},
                         // Taken as a screen file, into its picture.
                         {{"--screens"}, "shots.scr"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directory);
    TempDir dir;
    const std::string directory = dir.MakeDir(c.directory);
    const std::string good = dir.Write("good.bmp", Bitmap());
    std::vector<std::string> args = c.mode;
    args.insert(args.end(), {directory, good});
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Lines({"File : " + directory}) +
                              ConvertedLines(good, dir.Join("good.scr")));
    EXPECT_EQ(result.err, "morvane: " + directory + ": is a directory\n");
  }

  TempDir dir;
  const std::string directory = dir.MakeDir("shots.scr");
  const Result pictures = RunInProcess({"--to-png", directory});
  EXPECT_EQ(pictures.status, 1);
  EXPECT_EQ(pictures.out, Lines({"File : " + directory}));
  EXPECT_EQ(pictures.err, "morvane: " + directory + ": is a directory\n");
}

TEST(SourceRefusalsTest, ADirectoryInTheListIsToldAsOneInTheWindow) {
  for (const convert::PictureMode mode :
       {convert::PictureMode::kBitmap, convert::PictureMode::kColour,
        convert::PictureMode::kMono}) {
    SCOPED_TRACE(static_cast<int>(mode));
    convert::ConversionOptions options;
    options.mode = mode;
    TempDir dir;
    dir.MakeDir("marked.bmp");
    dir.Write("next.bmp", Bitmap());
    TestConsole console;
    console.keys.Add('k');
    ListBatch batch;
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join("marked.bmp")), options,
                      &batch);
    std::vector<std::string> window;
    for (int row = 21; row <= 25; ++row) {
      window.push_back(TrimRight(console.Row(row)));
    }
    EXPECT_EQ(window,
              (std::vector<std::string>{"File : marked.bmp", "Is a directory.",
                                        "Press any key.", "", ""}));
    EXPECT_EQ(console.keys.Remaining(), 0u);
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join("next.bmp")), options,
                      &batch);
    EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.");
  }
}

}  // namespace
}  // namespace morvane::app
