#include "app/program_driver.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/to_png.hpp"
#include "selector/dir_list.hpp"
#include "support/sample_bitmap.hpp"
#include "support/scripted_keys.hpp"
#include "support/temp_dir.hpp"
#include "text/console.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"
#include "ui/key_codes.hpp"

namespace morvane::app {
namespace {

using testing::ExpectedScreenFile;
using testing::MakeSampleBitmap;
using text::TextScreen;

// A scripted keyboard that keeps a picture of the screen at every wait, and
// can run an action (change the directory tree) just before a given wait.
class WatchingKeys : public text::KeySource {
 public:
  void Add(std::uint16_t code) {
    keys_.push_back({static_cast<std::uint8_t>(code & 0xFF),
                     static_cast<std::uint8_t>(code >> 8)});
  }
  void Add(std::initializer_list<std::uint16_t> codes) {
    for (std::uint16_t code : codes) Add(code);
  }
  void Watch(const TextScreen* screen) { screen_ = screen; }
  void Before(int wait, std::function<void()> action) {
    actions_[wait] = std::move(action);
  }

  bool KeyReady() override { return !keys_.empty(); }
  text::PcKey WaitForKey() override {
    if (auto action = actions_.find(waits_); action != actions_.end()) {
      action->second();
    }
    ++waits_;
    std::vector<std::string> picture;
    std::vector<std::vector<text::TextAttribute>> colours;
    for (int row = 1; row <= screen_->Rows(); ++row) {
      picture.push_back(screen_->RowText(row));
      colours.push_back(screen_->RowAttributes(row));
    }
    pictures_.push_back(std::move(picture));
    attributes_.push_back(std::move(colours));
    if (keys_.empty()) throw testing::ScriptExhausted();
    const text::PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }

  int Waits() const { return waits_; }
  std::size_t Remaining() const { return keys_.size(); }
  // Row `row` (1-based) as it was when wait `wait` (0-based) began.
  const std::string& RowAt(int wait, int row) const {
    return pictures_.at(wait).at(row - 1);
  }
  text::TextAttribute AttrAt(int wait, int column, int row) const {
    return attributes_.at(wait).at(row - 1).at(column - 1);
  }

 private:
  const TextScreen* screen_ = nullptr;
  std::deque<text::PcKey> keys_;
  std::map<int, std::function<void()>> actions_;
  std::vector<std::vector<std::string>> pictures_;
  std::vector<std::vector<std::vector<text::TextAttribute>>> attributes_;
  int waits_ = 0;
};

// `count` cells of a row's text from column `first` on. The rows read here
// hold no wide characters, so a cell is one UTF-8 character.
std::string Cells(const std::string& row, int first, int count) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < row.size();) {
    const unsigned char byte = static_cast<unsigned char>(row[i]);
    const std::size_t length = byte < 0x80   ? 1
                               : byte < 0xE0 ? 2
                               : byte < 0xF0 ? 3
                                             : 4;
    cells.push_back(row.substr(i, length));
    i += length;
  }
  std::string text;
  for (int column = first; column < first + count; ++column) {
    text += cells.at(static_cast<std::size_t>(column - 1));
  }
  return text;
}

struct Driver {
  explicit Driver(std::uint16_t mode = text::kScreenMode25Rows)
      : console(mode, keys, nullptr, io) {
    keys.Watch(&console.Screen());
  }
  void Run() { RunProgramDriver(console, state); }

  WatchingKeys keys;
  text::IoStatus io;
  text::Console console;
  selector::SelectorState state;
};

class ProgramDriverTest : public ::testing::Test {
 protected:
  ProgramDriverTest() : cwd_(dir_.path()) {}
  testing::TempDir dir_;
  testing::CurrentDirectory cwd_;
};

void ExpectFarewell(const text::Console& console) {
  const TextScreen& screen = console.Screen();
  const std::array<std::string, 3> lines = FarewellLines();
  const text::TextAttribute colours[] = {0x0E, 0x0E, 0x0B};
  for (int row = 1; row <= 3; ++row) {
    const std::string& line = lines[row - 1];
    EXPECT_EQ(screen.RowText(row),
              line + std::string(80 - text::CellWidth(line), ' '));
    for (int column = 1; column <= text::CellWidth(line); ++column) {
      EXPECT_EQ(screen.At(column, row).attribute, colours[row - 1])
          << column << "," << row;
    }
  }
  for (int row = 4; row <= screen.Rows(); ++row) {
    EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.Attribute() & 0x0F, 7);
}

TEST(FarewellTest, LinesAndAddress) {
  const std::array<std::string, 3> lines = FarewellLines();
  EXPECT_EQ(lines[0],
            "Program pro konverzi soubor\u016F BMP (256x192 1bit) na soubory "
            "typu SCR");
  EXPECT_EQ(lines[1],
            "(ZX Spectrum monochrome 6144 byt\u016F) napsal TOBREK v dubnu "
            "roku 2000.");
  EXPECT_EQ(text::CellWidth(lines[0]), 67);
  EXPECT_EQ(text::CellWidth(lines[1]), 67);
  EXPECT_EQ(lines[2], "Nav\u0161tivte str\u00E1nku www.example.org/morvane.");
  // The third line names the author's page as kAuthorAddress has it.
  EXPECT_NE(lines[2].find(kAuthorAddress), std::string::npos);
}

// On the normal screen each line is in its colour on black, so that it
// reads on a light background as on a dark one: the bright colours where
// the terminal has sixteen, bold where eight, plain where none.
TEST(FarewellTest, OnTheNormalScreenEachLineIsOnBlack) {
  const std::array<std::string, 3> lines = FarewellLines();
  EXPECT_EQ(FarewellText(16, true),
            "\x1B[93;40m" + lines[0] + "\x1B[0m\n\x1B[93;40m" + lines[1] +
                "\x1B[0m\n\x1B[96;40m" + lines[2] + "\x1B[0m\n");
  EXPECT_EQ(FarewellText(8, false),
            "\x1B[1;33;40mProgram pro konverzi souboru BMP (256x192 1bit) na "
            "soubory typu SCR\x1B[0m\n"
            "\x1B[1;33;40m(ZX Spectrum monochrome 6144 bytu) napsal TOBREK v "
            "dubnu roku 2000.\x1B[0m\n"
            "\x1B[1;36;40mNavstivte stranku www.example.org/morvane.\x1B[0m\n");
  EXPECT_EQ(FarewellText(0, true),
            lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
  // The fatal report in the program's light grey on black, line by line;
  // its blank lines and line ends stay outside.
  EXPECT_EQ(
      ReportInProgramColours("At 0x1 :\r\nDisk Full\r\n\r\n", 16),
      "\x1B[37;40mAt 0x1 :\x1B[0m\r\n\x1B[37;40mDisk Full\x1B[0m\r\n\r\n");
  EXPECT_EQ(ReportInProgramColours("At 0x1 :\r\nDisk Full\r\n\r\n", 0),
            "At 0x1 :\r\nDisk Full\r\n\r\n");
}

// Esc and Yes at once: the selector was shown in the layout for the screen
// height, then the farewell replaces everything.
TEST_F(ProgramDriverTest, LayoutsThenQuitWithTheFarewell) {
  dir_.Write("A.BMP", MakeSampleBitmap(1));
  struct Case {
    std::uint16_t mode;
    std::size_t list_rows;
    int bottom_border;
    int screen_rows;
  } const cases[] = {{text::kScreenMode25Rows, 16, 20, 25},
                     {text::kScreenMode50Rows, 41, 45, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen_rows);
    Driver driver(c.mode);
    driver.keys.Add({ui::kKeyEsc, ui::kKeyRight, ui::kKeyEnter});
    driver.Run();
    EXPECT_EQ(driver.state.list_rows, c.list_rows);
    EXPECT_EQ(driver.keys.Remaining(), 0u);
    // At the first wait: the selector with ".." and A.BMP.
    EXPECT_EQ(Cells(driver.keys.RowAt(0, 2), 3, 13), "Select file :");
    EXPECT_EQ(Cells(driver.keys.RowAt(0, 5), 3, 5), "A.BMP");
    EXPECT_EQ(Cells(driver.keys.RowAt(0, c.bottom_border), 1, 1), "╚");
    for (int row = c.bottom_border + 1; row <= c.screen_rows; ++row) {
      EXPECT_EQ(driver.keys.RowAt(0, row), std::string(80, ' ')) << row;
      EXPECT_EQ(driver.keys.AttrAt(0, 1, row), 0x07) << row;
    }
    // At the second wait: the question over the list.
    EXPECT_EQ(Cells(driver.keys.RowAt(1, 11), 23, 34),
              "Do you want to quit this program ?");
    EXPECT_EQ(Cells(driver.keys.RowAt(1, 9), 35, 9), " Morvane ");
    ExpectFarewell(driver.console);
  }
}

// Esc and No: a fresh listing, with the files made meanwhile, no marks and
// the bar on the first entry.
TEST_F(ProgramDriverTest, CancelAndNoGivesAFreshList) {
  dir_.Write("A.BMP", MakeSampleBitmap(1));
  dir_.Write("B.BMP", MakeSampleBitmap(2));
  Driver driver;
  // "..", A.BMP, B.BMP: Down, Insert marks A.BMP and moves to B.BMP.
  driver.keys.Add({ui::kKeyDown, ui::kKeyInsert, ui::kKeyEsc, ui::kKeyEnter,
                   ui::kKeyEsc, ui::kKeyRight, ui::kKeyEnter});
  driver.keys.Before(3, [&] { dir_.Write("C.BMP", MakeSampleBitmap(3)); });
  driver.Run();
  EXPECT_EQ(driver.keys.Remaining(), 0u);
  // Wait 2 (Esc) shows the mark; wait 4 is the fresh selector.
  EXPECT_EQ(Cells(driver.keys.RowAt(2, 2), 41, 12), "Selected : 1");
  EXPECT_EQ(driver.keys.AttrAt(2, 3, 5), 0x1E);
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 2), 25, 9), "Items : 4");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 2), 41, 12), "Selected : 0");
  EXPECT_EQ(driver.keys.AttrAt(4, 3, 4), 0x31);
  for (int row = 5; row <= 7; ++row) {
    EXPECT_EQ(driver.keys.AttrAt(4, 3, row), 0x1B) << row;
  }
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 7), 3, 5), "C.BMP");
  // Nothing was converted.
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP"}));
  ExpectFarewell(driver.console);
}

// Three chosen files, the second of the wrong length: its pause takes a key,
// the others are converted, and the third's messages stay under the
// selector.
TEST_F(ProgramDriverTest, ThreeChosenFilesWithTheSecondRejected) {
  const std::string a = MakeSampleBitmap(1);
  const std::string c = MakeSampleBitmap(9);
  dir_.Write("A.BMP", a);
  dir_.Write("B.BMP", std::string(6205, 'b'));
  dir_.Write("C.BMP", c);
  dir_.MakeDir("OLD");
  Driver driver;
  // "+" marks the three files, Enter on the last chooses them; Down ends
  // B.BMP's pause.
  driver.keys.Add({ui::kKeyPlus, ui::kKeyEnd, ui::kKeyEnter, ui::kKeyDown,
                   ui::kKeyEsc, ui::kKeyRight, ui::kKeyEnter});
  driver.Run();
  EXPECT_EQ(driver.keys.Remaining(), 0u);

  // Wait 3: B.BMP's pause, its lines in the message window.
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 21), 1, 12), "File : B.BMP");
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 22), 1, 42),
            "The source file is not 256x192 monochrome.");
  EXPECT_EQ(driver.keys.AttrAt(3, 1, 22), 0x0C);
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 23), 1, 2), "0 ");
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 24), 1, 14), "Press any key.");
  // The selector's frame is still above it.
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 20), 1, 1), "╚");

  // Wait 4: the selector again, a fresh list with the new .scr files left
  // out by the mask, and C.BMP's lines below it.
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 2), 25, 9), "Items : 5");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 2), 41, 12), "Selected : 0");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 21), 1, 13), "File : C.BMP ");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 22), 1, 11), "Converting ");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 23), 1, 15), "Saving : C.scr ");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 24), 1, 22), "Succesfully completed.");
  EXPECT_EQ(driver.keys.RowAt(4, 25), std::string(80, ' '));

  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"A.BMP", "A.scr", "B.BMP",
                                                    "C.BMP", "C.scr", "OLD"}));
  EXPECT_EQ(testing::ReadFile(dir_.Join("A.scr")), ExpectedScreenFile(a));
  EXPECT_EQ(testing::ReadFile(dir_.Join("C.scr")), ExpectedScreenFile(c));
  ExpectFarewell(driver.console);
}

// A directory change made in the selector stays in force: the next pass
// lists that directory.
TEST_F(ProgramDriverTest, DirectoryChangeStaysForTheNextPass) {
  dir_.MakeDir("OLD");
  dir_.Write("OLD/X.BMP", MakeSampleBitmap(4));
  Driver driver;
  // "..", OLD: Down, Enter opens OLD ("..", X.BMP); End, Enter converts X.
  driver.keys.Add({ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnd, ui::kKeyEnter,
                   ui::kKeyEsc, ui::kKeyRight, ui::kKeyEnter});
  driver.Run();
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 5), 3, 5), "X.BMP");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 21), 1, 12), "File : X.BMP");
  EXPECT_EQ(dir_.Names("OLD"), (std::vector<std::string>{"X.BMP", "X.scr"}));
  EXPECT_EQ(std::filesystem::current_path(),
            std::filesystem::path(dir_.Join("OLD")));
}

// A source removed before Enter stops the program with the error pending for
// the fatal report, which names the file.
TEST_F(ProgramDriverTest, RemovedSourceEndsWithAFatalError) {
  dir_.Write("A.BMP", MakeSampleBitmap(1));
  Driver driver;
  driver.keys.Add({ui::kKeyDown, ui::kKeyEnter});
  driver.keys.Before(1, [&] { std::filesystem::remove(dir_.Join("A.BMP")); });
  try {
    driver.Run();
    FAIL() << "the driver went on";
  } catch (const text::FatalError& error) {
    EXPECT_EQ(error.code(), text::kIoFileNotFound);
    EXPECT_NE(error.path().find("A.BMP"), std::string::npos) << error.path();
  }
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{});
}

// Told of each file of a batch before it is converted.
class BatchWatcher : public ListWatcher {
 public:
  void ListShown(const selector::SelectorState&) override { calls += "shown|"; }
  void ListLeft() override { calls += "left|"; }
  void BatchFile(std::size_t done, std::size_t total,
                 const std::string& name) override {
    calls +=
        std::to_string(done) + "/" + std::to_string(total) + " " + name + "|";
  }
  std::string calls;
};

// With --screens the list shows the screen files of any case beside the
// bitmaps and converts each marked one into its picture, as --to-png does,
// in the same batch as the bitmaps; one of another size is rejected with
// the reason and a pause, and the batch goes on. The watcher hears of each
// file of the batch before it is converted, and of a lone file nothing.
TEST_F(ProgramDriverTest, ScreensListsAndConvertsScreenFilesToo) {
  const std::string a = MakeSampleBitmap(1);
  std::string screen = ExpectedScreenFile(a);
  screen.resize(6912, '\x4A');
  dir_.Write("A.BMP", a);
  dir_.Write("B.SCR", screen);
  dir_.Write("C.scr", std::string(100, 'c'));
  dir_.Write("notes.txt", "x");
  Driver driver;
  convert::ConversionOptions options;
  options.screens = true;
  BatchWatcher watcher;
  // "+" marks the three, Enter on the last chooses them; Down ends C.scr's
  // pause. Then B.SCR alone, below the new A.scr.
  driver.keys.Add({ui::kKeyPlus, ui::kKeyEnd, ui::kKeyEnter, ui::kKeyDown,
                   ui::kKeyHome, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown,
                   ui::kKeyEnter, ui::kKeyEsc, ui::kKeyRight, ui::kKeyEnter});
  RunProgramDriver(driver.console, driver.state, options, &watcher);
  EXPECT_EQ(driver.keys.Remaining(), 0u);

  // Wait 0: the list of the three files, after "..".
  EXPECT_EQ(Cells(driver.keys.RowAt(0, 2), 25, 9), "Items : 4");
  EXPECT_EQ(Cells(driver.keys.RowAt(0, 5), 3, 5), "A.BMP");
  EXPECT_EQ(Cells(driver.keys.RowAt(0, 6), 3, 5), "B.SCR");
  EXPECT_EQ(Cells(driver.keys.RowAt(0, 7), 3, 5), "C.scr");
  // Wait 3: C.scr's pause.
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 21), 1, 12), "File : C.scr");
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 22), 1, 45),
            "Not a screen file (6144, 6912 or 7040 bytes).");
  EXPECT_EQ(driver.keys.AttrAt(3, 1, 22), 0x0C);
  EXPECT_EQ(Cells(driver.keys.RowAt(3, 23), 1, 14), "Press any key.");
  // Wait 4: the fresh list has A.BMP's new screen too, not the picture.
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 2), 25, 9), "Items : 5");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 6), 3, 5), "A.scr");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 7), 3, 5), "B.SCR");
  EXPECT_EQ(Cells(driver.keys.RowAt(4, 8), 3, 5), "C.scr");
  // Wait 9: after B.SCR alone, its lines.
  EXPECT_EQ(Cells(driver.keys.RowAt(9, 21), 1, 12), "File : B.SCR");
  EXPECT_EQ(Cells(driver.keys.RowAt(9, 22), 1, 22), "Saving : B.SCR.png    ");
  EXPECT_EQ(Cells(driver.keys.RowAt(9, 23), 1, 22), "Succesfully completed.");

  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"A.BMP", "A.scr", "B.SCR", "B.SCR.png",
                                      "C.scr", "notes.txt"}));
  EXPECT_EQ(testing::ReadFile(dir_.Join("A.scr")), ExpectedScreenFile(a));
  // The picture --to-png makes of the same screen.
  testing::TempDir other;
  other.Write("B.SCR", screen);
  std::ostringstream out, err;
  ASSERT_EQ(RunToPng(std::vector<std::string>{other.Join("B.SCR")}, out, err),
            0)
      << err.str();
  EXPECT_EQ(testing::ReadFile(dir_.Join("B.SCR.png")),
            testing::ReadFile(other.Join("B.SCR.png")));

  EXPECT_EQ(watcher.calls,
            "shown|left|0/3 A.BMP|1/3 B.SCR|2/3 C.scr|shown|left|shown|left|");
  ExpectFarewell(driver.console);
}

}  // namespace
}  // namespace morvane::app
