// The preview in colour through the real binary in a pseudo-terminal at
// 160 x 50: each braille cell's colours read back from libvterm and compared
// with the screen file's attributes in every colour form, FLASH, --screens
// listing, previewing and converting screen files, and a batch's progress.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

// The picture's braille cells start at column 82; at 160 x 50 it is halved,
// 64 x 24 cells of 4 x 8 pixels, each inside one attribute cell.
constexpr int kFirstColumn = 82;

// The offset of pixel line y in the display file.
std::size_t LineOffset(int y) {
  const auto line = static_cast<std::size_t>(y);
  return (line % 8) * 256 + (line / 8 % 8) * 32 + (line / 64) * 2048;
}

// A 6912-byte screen whose ink is where `ink(x, y)` holds and whose cells
// have the attributes `attribute(cell)`, 0 to 767.
std::string ScreenFile(const std::function<bool(int, int)>& ink,
                       const std::function<int(int)>& attribute) {
  std::string file(6912, '\0');
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (!ink(x, y)) continue;
      char& byte = file[LineOffset(y) + static_cast<std::size_t>(x / 8)];
      byte = static_cast<char>(byte | (0x80 >> (x % 8)));
    }
  }
  for (int cell = 0; cell < 768; ++cell) {
    file[6144 + static_cast<std::size_t>(cell)] =
        static_cast<char>(attribute(cell));
  }
  return file;
}

// Ink in varied amounts, and every attribute byte three times.
const std::string& EveryAttributeScreen() {
  static const std::string file =
      ScreenFile([](int x, int y) { return (x * 7 + y * 3) % 11 < 5; },
                 [](int cell) { return cell % 256; });
  return file;
}

// The screen's pixel, a set bit ink.
bool Ink(const std::string& file, int x, int y) {
  const auto byte = static_cast<unsigned char>(
      file[LineOffset(y) + static_cast<std::size_t>(x / 8)]);
  return ((byte >> (7 - x % 8)) & 1) != 0;
}

// How a terminal cell's colours are told, and what each of the sixteen
// colours is in it.
enum class Told { kDirect, kIndexed, kDefault };
struct ColourForm {
  const char* name;
  const char* term;
  const char* colorterm;  // null: none
  bool no_color;
  Told told;
  int index[16];
};
constexpr ColourForm kForms[] = {
    {"24-bit by COLORTERM=truecolor",
     "xterm-256color",
     "truecolor",
     false,
     Told::kDirect,
     {}},
    {"24-bit by COLORTERM=24bit",
     "xterm-256color",
     "24bit",
     false,
     Told::kDirect,
     {}},
    {"the nearest of 256",
     "xterm-256color",
     nullptr,
     false,
     Told::kIndexed,
     {16, 19, 124, 127, 34, 37, 142, 250, 16, 21, 196, 201, 46, 51, 226, 231}},
    {"16 colours",
     "xterm-16color",
     nullptr,
     false,
     Told::kIndexed,
     {0, 4, 1, 5, 2, 6, 3, 7, 0, 12, 9, 13, 10, 14, 11, 15}},
    {"8 colours",
     "xterm",
     nullptr,
     false,
     Told::kIndexed,
     {0, 4, 1, 5, 2, 6, 3, 7, 0, 4, 1, 5, 2, 6, 3, 7}},
    {"NO_COLOR", "xterm-256color", "truecolor", true, Told::kDefault, {}},
    {"no colours", "vt220", "truecolor", false, Told::kDefault, {}},
};

PtyOptions ScreensIn(const std::string& directory, const ColourForm& form) {
  PtyOptions options = ProgramIn(directory, 160, 50);
  options.argv.push_back("--screens");
  options.env.emplace_back("TERM", form.term);
  options.env.emplace_back("COLORTERM",
                           form.colorterm != nullptr
                               ? std::optional<std::string>(form.colorterm)
                               : std::nullopt);
  if (form.no_color) options.env.emplace_back("NO_COLOR", "1");
  return options;
}

PtyOptions ScreensIn(const std::string& directory) {
  return ScreensIn(directory, kForms[0]);
}

// Whether a libvterm colour is picture colour `colour` (0 to 15) in `form`.
bool SameColour(const ColourForm& form, int shown,
                const unsigned char (&rgb)[3], int colour) {
  if (form.told == Told::kIndexed) return shown == form.index[colour];
  const unsigned char level = colour >= 8 ? 0xFF : 0xC0;
  const unsigned char expected[3] = {
      static_cast<unsigned char>(colour & 2 ? level : 0),
      static_cast<unsigned char>(colour & 4 ? level : 0),
      static_cast<unsigned char>(colour & 1 ? level : 0)};
  return shown == -2 && rgb[0] == expected[0] && rgb[1] == expected[1] &&
         rgb[2] == expected[2];
}

// Whether the dot at x, y of the picture reduced `divisor` times is set:
// any of its pixels ink.
bool DotSet(const std::string& file, int divisor, int x, int y) {
  for (int dy = 0; dy < divisor; ++dy) {
    for (int dx = 0; dx < divisor; ++dx) {
      if (Ink(file, x * divisor + dx, y * divisor + dy)) return true;
    }
  }
  return false;
}

// The first braille cell of the preview whose dots or colours differ from
// `file`'s, or "", at a scale of 1:`divisor`. A cell over two attribute
// cells (1:4) has the upper one's colours unless the lower holds more of
// its ink dots. Flashing cells may show either half of their flash, the
// same for all of them.
std::string PictureDifference(const PtySession& session,
                              const std::string& file, const ColourForm& form,
                              int divisor = 2) {
  constexpr unsigned kBits[4][2] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::optional<bool> swapped;
  for (int cy = 0; cy < 48 / divisor; ++cy) {
    for (int cx = 0; cx < 128 / divisor; ++cx) {
      const std::string where = "cell " + std::to_string(kFirstColumn + cx) +
                                "," + std::to_string(1 + cy);
      const PtyCell cell = session.CellAt(kFirstColumn + cx, 1 + cy);
      const std::string& t = cell.text;
      int square_y = cy * 4 * divisor / 8;
      if (divisor == 4) {
        int upper = 0;
        int lower = 0;
        for (int dy = 0; dy < 4; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            if (DotSet(file, divisor, cx * 2 + dx, cy * 4 + dy)) {
              ++(dy < 2 ? upper : lower);
            }
          }
        }
        if (lower > upper) ++square_y;
      }
      const auto byte = static_cast<unsigned char>(
          file[6144 +
               static_cast<std::size_t>(square_y * 32 + cx * 2 * divisor / 8)]);
      const int bright = byte & 0x40 ? 8 : 0;
      int ink = (byte & 7) | bright;
      int paper = (byte >> 3 & 7) | bright;
      int dots = 0;
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          if (DotSet(file, divisor, cx * 2 + dx, cy * 4 + dy)) ++dots;
        }
      }
      // In colours a cell of ink alone is a blank in the ink, one of paper
      // alone a blank in the paper.
      if (form.told != Told::kDefault && (dots == 0 || dots == 8)) {
        if (t != " ") {
          std::string wrong = where + " of one fill holds \"";
          wrong += t;
          wrong += '"';
          return wrong;
        }
        if ((byte & 0x80) != 0 && ink != paper) {
          if (!swapped) {
            swapped = !SameColour(form, cell.background, cell.background_rgb,
                                  dots == 8 ? ink : paper);
          }
          if (*swapped) std::swap(ink, paper);
        }
        const int solid = dots == 8 ? ink : paper;
        if (!SameColour(form, cell.background, cell.background_rgb, solid)) {
          return where + " of attribute " + std::to_string(byte) +
                 " is blank in " + std::to_string(cell.background);
        }
        continue;
      }
      // Where ink and paper are one colour in the form, only it is shown:
      // an indexed form may draw the cell blank.
      if (form.told == Told::kIndexed && form.index[ink] == form.index[paper] &&
          t == " ") {
        if (cell.background != form.index[paper]) {
          return where + " is blank in " + std::to_string(cell.background);
        }
        continue;
      }
      if (t.size() != 3 || static_cast<unsigned char>(t[0]) != 0xE2 ||
          (static_cast<unsigned char>(t[1]) & 0xFC) != 0xA0) {
        std::string wrong = where + " holds \"";
        wrong += t;
        wrong += '"';
        return wrong;
      }
      const unsigned bits = ((static_cast<unsigned char>(t[1]) & 0x03) << 6) |
                            (static_cast<unsigned char>(t[2]) & 0x3F);
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          if (DotSet(file, divisor, cx * 2 + dx, cy * 4 + dy) !=
              ((bits & kBits[dy][dx]) != 0)) {
            return where + " has the wrong dots";
          }
        }
      }
      if (form.told == Told::kDefault) {
        if (cell.foreground != -1 || cell.background != -1) {
          return where + " is not in the terminal's own colours";
        }
        continue;
      }
      if ((byte & 0x80) != 0 && ink != paper) {
        if (!swapped) {
          swapped =
              !SameColour(form, cell.foreground, cell.foreground_rgb, ink);
        }
        if (*swapped) std::swap(ink, paper);
      }
      if (!SameColour(form, cell.foreground, cell.foreground_rgb, ink) ||
          !SameColour(form, cell.background, cell.background_rgb, paper)) {
        return where + " of attribute " + std::to_string(byte) +
               " shows colours " + std::to_string(cell.foreground) + " on " +
               std::to_string(cell.background);
      }
    }
  }
  return "";
}

class ColourPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("all.scr", EveryAttributeScreen());
    dir_.Write("plain.bmp", MakeSampleBitmap(3));
  }
  TempDir dir_;
};

// Every braille cell of a screen that uses all 256 attribute bytes shows
// its attribute cell's ink as foreground and paper as background, in each
// colour form the terminal takes; without colours the dots are in the
// terminal's own.
TEST_F(ColourPreviewTest, EachCellShowsItsAttributeCellsColoursInEachForm) {
  for (const ColourForm& form : kForms) {
    SCOPED_TRACE(form.name);
    PtySession session(ScreensIn(dir_.path(), form));
    ASSERT_TRUE(Shows(session, "plain.bmp"));
    session.Send(kKeyDown);
    ASSERT_TRUE(Shows(session, "1:2  6912 bytes, 384 cells flash"));
    EXPECT_NE(session.RowText(26).find("256 attributes"), std::string::npos)
        << session.ScreenText();
    EXPECT_EQ(PictureDifference(session, EveryAttributeScreen(), form), "");
    // The list beside it is as it always is: the bar on the file.
    EXPECT_NE(session.RowText(5).find("all.scr"), std::string::npos);
    QuitNormally(session);
  }
}

// A screen of solid ink beside solid paper shows both as blanks in their
// colours, at every scale and in 24-bit and indexed colours: the braille
// of eight dots would leave gaps of paper between them.
TEST_F(ColourPreviewTest, CellsOfInkOrPaperAloneAreBlanksInTheirColour) {
  dir_.Write("halves.scr", ScreenFile([](int x, int) { return x < 128; },
                                      [](int) { return 0x0A; }));
  struct Size {
    int columns;
    int rows;
    const char* scale;
    int picture_columns;
    int picture_rows;
  };
  const Size kSizes[] = {{210, 50, "1:1", 128, 48},
                         {160, 50, "1:2", 64, 24},
                         {120, 25, "1:4", 32, 12}};
  // kForms: COLORTERM=truecolor and eight colours.
  for (const ColourForm* form : {&kForms[0], &kForms[4]}) {
    for (const Size& size : kSizes) {
      SCOPED_TRACE(std::string(form->name) + " at " + size.scale);
      PtyOptions options = ScreensIn(dir_.path(), *form);
      options.columns = size.columns;
      options.rows = size.rows;
      PtySession session(options);
      ASSERT_TRUE(Shows(session, "plain.bmp"));
      // "..", all.scr, halves.scr.
      session.Send(kKeyDown);
      session.Send(kKeyDown);
      ASSERT_TRUE(Shows(session, std::string(size.scale) + "  6912 bytes"));
      ASSERT_TRUE(Shows(session, "INK 2 PAPER 1 BRIGHT 0"));
      std::string wrong;
      for (int row = 1; row <= size.picture_rows && wrong.empty(); ++row) {
        for (int x = 0; x < size.picture_columns && wrong.empty(); ++x) {
          const PtyCell cell = session.CellAt(kFirstColumn + x, row);
          // Red ink on the left, blue paper on the right.
          const int colour = x < size.picture_columns / 2 ? 2 : 1;
          if (cell.text != " " || !SameColour(*form, cell.background,
                                              cell.background_rgb, colour)) {
            wrong = "cell " + std::to_string(kFirstColumn + x) + "," +
                    std::to_string(row) + " holds \"" + cell.text + "\" on " +
                    std::to_string(cell.background);
          }
        }
      }
      EXPECT_EQ(wrong, "");
      QuitNormally(session);
    }
  }
}

// A flashing cell swaps ink and paper every 320 ms while it is shown, and
// the other cells keep theirs; once nothing that flashes is shown nothing
// more is sent.
TEST_F(ColourPreviewTest, FlashingCellsSwapWhileShownAndOnlyThen) {
  dir_.Write("flash.scr",
             ScreenFile([](int x, int) { return x % 8 < 4; },
                        [](int cell) { return cell == 0 ? 0x8A : 0x0A; }));
  PtySession session(ScreensIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "plain.bmp"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "1:2  6912 bytes, 1 cell flashes"));
  const auto colours = [&](int column) {
    const PtyCell cell = session.CellAt(column, 1);
    return std::to_string(cell.foreground_rgb[0]) + "," +
           std::to_string(cell.background_rgb[0]);
  };
  // The cell is all ink: a blank in the ink, red or, swapped, blue.
  const std::string first = colours(kFirstColumn);
  const std::string still = colours(kFirstColumn + 2);
  EXPECT_TRUE(first == "192,192" || first == "0,0") << first;
  // It shows the other half, and then the first again (the swaps' timing
  // is the flash timer's own test's).
  ASSERT_TRUE(session.WaitFor([&] { return colours(kFirstColumn) != first; }));
  EXPECT_EQ(colours(kFirstColumn + 2), still);
  ASSERT_TRUE(session.WaitFor([&] { return colours(kFirstColumn) == first; }));

  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "1:2  Windows bitmap"));
  const std::size_t settled = session.BytesReceived();
  ASSERT_TRUE(session.WaitQuiet(std::chrono::milliseconds{1000}));
  EXPECT_EQ(session.BytesReceived(), settled);
  QuitNormally(session);
}

// --screens lists screen files of any case beside the bitmaps, says why
// one is no screen, and turns a marked one into the very picture --to-png
// makes, with the window's lines.
TEST_F(ColourPreviewTest, ScreensListsPreviewsAndConvertsAScreenFile) {
  dir_.Write("LOGO.SCR", EveryAttributeScreen());
  dir_.Write("bad.scr", std::string(100, 'x'));
  PtySession session(ScreensIn(dir_.path()));
  // "..", all.scr, bad.scr, LOGO.SCR, plain.bmp.
  ASSERT_TRUE(Shows(session, "LOGO.SCR"));
  ASSERT_TRUE(Shows(session, "bad.scr"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "Not a screen file (6144, 6912 or 7040 bytes)."));
  ASSERT_TRUE(Shows(session, "It has 100 bytes."));
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "1:2  6912 bytes"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Saving : LOGO.SCR.png"));
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  QuitNormally(session);

  TempDir other;
  other.Write("LOGO.SCR", EveryAttributeScreen());
  const std::string command = std::string(MORVANE_BINARY) +
                              " --quiet --to-png " + other.Join("LOGO.SCR");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir_.Join("LOGO.SCR.png")),
            ReadFile(other.Join("LOGO.SCR.png")));
}

// While a batch runs the area beside the list shows it (here while it waits
// at a rejected file); when it ends the list's preview comes back.
TEST_F(ColourPreviewTest, ABatchShowsItsProgressUntilItEnds) {
  dir_.Write("b.bmp", std::string(100, 'x'));
  dir_.Write("c.bmp", MakeSampleBitmap(5));
  PtySession session(ScreensIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "c.bmp"));
  session.Send("+");
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Press any key."));
  // all.scr, b.bmp, c.bmp, plain.bmp: one done, b.bmp waiting.
  ASSERT_TRUE(Shows(session, "1 of 4 files done"));
  ASSERT_TRUE(Shows(session, "File : b.bmp"));
  EXPECT_NE(session.RowText(2).find("\u2588"), std::string::npos);
  EXPECT_NE(session.RowText(4).find("Time so far"), std::string::npos);
  session.Send(" ");
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  ASSERT_TRUE(session.WaitFor([&] {
    return session.ScreenText().find("files done") == std::string::npos;
  }));
  // The bar on "..": its preview again.
  ASSERT_TRUE(Shows(session, ".bmp and .scr files"));
  QuitNormally(session);
}

// The raw 24-bit cells never disturb what ncurses draws: after moving
// through colour screens and bitmaps and a resize, the list and the
// picture are both as they should be.
TEST_F(ColourPreviewTest, TheListStaysWholeBesideTwentyFourBitCells) {
  dir_.Write("flash.scr",
             ScreenFile([](int x, int y) { return (x + y) % 3 == 0; },
                        [](int cell) { return 0xC0 | cell % 64; }));
  PtySession session(ScreensIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "plain.bmp"));
  for (int i = 0; i < 6; ++i) {
    session.Send(kKeyDown);
    session.Send(kKeyDown);
    session.Send(kKeyUp);
    session.Send(kKeyUp);
    session.Send(kKeyDown);
  }
  session.Resize(150, 50);
  ASSERT_TRUE(Shows(session, "1:2  6912 bytes"));
  session.Resize(160, 50);
  session.Send(kKeyHome);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "1:2  6912 bytes, 384 cells flash"));
  EXPECT_EQ(PictureDifference(session, EveryAttributeScreen(), kForms[0]), "");
  const std::string rows[] = {"..", "all.scr", "flash.scr", "plain.bmp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(session.RowText(4 + i).find(rows[i]), std::string::npos)
        << session.ScreenText();
  }
  // Column 81 is blank and the frame's right border whole on every row.
  for (int row = 1; row <= 45; ++row) {
    EXPECT_EQ(session.CellAt(81, row).text, " ") << row;
    EXPECT_NE(session.CellAt(80, row).text, " ") << row;
  }
  QuitNormally(session);
}

// The list scrolled beside 24-bit cells: ncurses moves its rows, and the
// cells beside them, and what it draws next lands where it means it. The
// list's 80 columns are as on a terminal where nothing goes beside ncurses.
TEST_F(ColourPreviewTest, AScrolledListBesideTwentyFourBitCellsStaysWhole) {
  for (int i = 0; i < 20; ++i) {
    dir_.Write("s" + std::to_string(10 + i) + ".scr", EveryAttributeScreen());
  }
  // The list's cells, text and background, after the same keys.
  const auto list_after_keys = [&](const ColourForm& form) {
    PtyOptions options = ScreensIn(dir_.path(), form);
    options.columns = 113;
    options.rows = 25;
    PtySession session(options);
    EXPECT_TRUE(Shows(session, "s22.scr"));
    session.Send(kKeyEnd);
    EXPECT_TRUE(Shows(session, "1:4  6912 bytes"));
    for (const char* key : {kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyPageUp,
                            kKeyDown, kKeyEnd, kKeyUp}) {
      session.Send(key);
    }
    EXPECT_TRUE(session.WaitQuiet());
    std::string list;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const PtyCell cell = session.CellAt(column, row);
        list += cell.text + std::to_string(cell.background);
      }
      list += "\n";
    }
    EXPECT_EQ(PictureDifference(session, EveryAttributeScreen(), form, 4), "");
    QuitNormally(session);
    return list;
  };
  // kForms[0] is 24-bit, kForms[2] the nearest of 256, all through ncurses;
  // and the same on tmux's description.
  EXPECT_EQ(list_after_keys(kForms[0]), list_after_keys(kForms[2]));
  ColourForm tmux_direct = kForms[0];
  tmux_direct.term = "tmux-256color";
  ColourForm tmux_256 = kForms[2];
  tmux_256.term = "tmux-256color";
  EXPECT_EQ(list_after_keys(tmux_direct), list_after_keys(tmux_256));
}

}  // namespace
}  // namespace morvane::testing
