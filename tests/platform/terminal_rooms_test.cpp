// The terminal's rooms without a terminal: the capabilities decided from
// what is found, and the frame output drawn on a screen kept in memory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/terminal_capabilities.hpp"
#include "platform/terminal_frame.hpp"
#include "platform/terminal_keys.hpp"
#include "text/text_screen.hpp"

namespace morvane::platform {
namespace {

TEST(TerminalCapabilities, TheColourFormFollowsTheEnvironmentAndDescription) {
  const struct {
    const char* name;
    const char* colorterm;
    bool no_color;
    bool has_colours;
    int colours;
    bool direct_flag;
    ColourForm form;
    int pc_colours;
  } kCases[] = {
      {"COLORTERM=truecolor", "truecolor", false, true, 256, false,
       ColourForm::kDirect, 16},
      {"COLORTERM=24bit", "24bit", false, true, 256, false, ColourForm::kDirect,
       16},
      {"the RGB or Tc flag", "", false, true, 256, true, ColourForm::kDirect,
       16},
      {"24-bit on an 8-colour description", "truecolor", false, true, 8, false,
       ColourForm::kDirect, 8},
      {"2^24 colours without the flag", "", false, true, 1 << 24, false,
       ColourForm::kDirect, 16},
      {"256 colours", "", false, true, 256, false, ColourForm::k256, 16},
      {"16 colours", "", false, true, 16, false, ColourForm::kSixteen, 16},
      {"8 colours", "", false, true, 8, false, ColourForm::kEight, 8},
      {"no colours", "truecolor", false, false, 0, false, ColourForm::kNone, 0},
      {"NO_COLOR", "truecolor", true, true, 256, true, ColourForm::kNone, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalFacts facts;
    facts.term = "xterm-256color";
    facts.colorterm = c.colorterm;
    facts.no_color = c.no_color;
    facts.has_colours = c.has_colours;
    facts.colours = c.colours;
    facts.direct_colour_flag = c.direct_flag;
    const Capabilities capabilities = CapabilitiesOf(facts);
    EXPECT_EQ(capabilities.colour_form, c.form);
    EXPECT_EQ(capabilities.pc_colours, c.pc_colours);
  }
}

// The PC colours of the list: their own RGB where ncurses sends colour
// numbers as RGB (a direct-colour description), the nearest of the fixed
// 256 where the description has 256 (24-bit colour said or not: ncurses
// sends RGB only for a direct-colour description), the terminal's own
// sixteen on 8 and 16 colours, and with --terminal-colours everywhere.
TEST(TerminalCapabilities, ThePcColoursAreThePcsOwnWhereTheTerminalShowsThem) {
  const struct {
    const char* name;
    const char* colorterm;
    int colours;
    bool direct_flag;
    bool terminal_colours;
    PcColourForm form;
  } kCases[] = {
      {"direct colour", "", 1 << 24, true, false, PcColourForm::kRgb},
      {"256 colours", "", 256, false, false, PcColourForm::kFixed256},
      {"256 colours, COLORTERM=truecolor", "truecolor", 256, false, false,
       PcColourForm::kFixed256},
      {"256 colours, Tc", "", 256, true, false, PcColourForm::kFixed256},
      {"16 colours", "", 16, false, false, PcColourForm::kTerminal},
      {"16 colours, COLORTERM=truecolor", "truecolor", 16, false, false,
       PcColourForm::kTerminal},
      {"8 colours", "truecolor", 8, false, false, PcColourForm::kTerminal},
      {"--terminal-colours, direct", "", 1 << 24, true, true,
       PcColourForm::kTerminal},
      {"--terminal-colours, 256", "truecolor", 256, false, true,
       PcColourForm::kTerminal},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalFacts facts;
    facts.term = "xterm-256color";
    facts.colorterm = c.colorterm;
    facts.has_colours = true;
    facts.colours = c.colours;
    facts.direct_colour_flag = c.direct_flag;
    facts.terminal_colours = c.terminal_colours;
    EXPECT_EQ(CapabilitiesOf(facts).pc_colour_form, c.form);
  }
  // Blue, light cyan and light grey in each form; black and blue, below
  // 256 as RGB, with green 1.
  const struct {
    int pc;
    int terminal, fixed, rgb;
  } kColours[] = {{0, 0, 16, 0x000100},   {1, 4, 19, 0x0001AA},
                  {7, 7, 248, 0xAAAAAA},  {8, 8, 240, 0x555555},
                  {11, 14, 87, 0x55FFFF}, {14, 11, 227, 0xFFFF55},
                  {15, 15, 231, 0xFFFFFF}};
  for (const auto& c : kColours) {
    EXPECT_EQ(PcColourNumber(c.pc, PcColourForm::kTerminal), c.terminal);
    EXPECT_EQ(PcColourNumber(c.pc, PcColourForm::kFixed256), c.fixed);
    EXPECT_EQ(PcColourNumber(c.pc, PcColourForm::kRgb), c.rgb);
  }
}

TEST(TerminalCapabilities, TheSideAreasGlyphsFollowTheFontAndCharacterSet) {
  const struct {
    const char* term;
    bool utf8;
    text::PreviewGlyphs glyphs;
  } kCases[] = {
      {"xterm-256color", true, text::PreviewGlyphs::kBraille},
      {"linux", true, text::PreviewGlyphs::kHalfBlocks},
      {"linux-16color", true, text::PreviewGlyphs::kHalfBlocks},
      {"xterm-256color", false, text::PreviewGlyphs::kNone},
  };
  for (const auto& c : kCases) {
    TerminalFacts facts;
    facts.term = c.term;
    facts.utf8 = c.utf8;
    EXPECT_EQ(CapabilitiesOf(facts).side_glyphs, c.glyphs) << c.term;
  }
}

// A terminal screen in memory: what each cell was last given, and how many
// cells were drawn since the count was taken.
class MemoryScreen : public TerminalScreen {
 public:
  MemoryScreen(int rows, int columns) : rows_(rows), columns_(columns) {}

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  int ColourPairs() const override { return 256; }
  void DefinePair(short pair, int foreground, int background) override {
    pairs[pair] = {foreground, background};
  }
  void PutCharacters(int row, int column, const wchar_t* characters,
                     const CellLook& look) override {
    Put(row, column, std::wstring(characters), look);
  }
  void PutLineDrawing(int row, int column, char symbol,
                      const CellLook& look) override {
    Put(row, column, std::wstring(1, static_cast<wchar_t>(symbol)), look);
  }
  void PutAscii(int row, int column, std::string_view text,
                const CellLook& look) override {
    for (char c : text) {
      Put(row, column++, std::wstring(1, static_cast<wchar_t>(c)), look);
    }
  }
  void PutRun(int row, int column, std::span<const RunCell> run) override {
    for (const RunCell& cell : run) {
      Put(row, column++, std::wstring(1, cell.character), cell.look);
    }
  }
  void PutText(int row, int column, std::string_view text) override {
    PutAscii(row, column, text, CellLook{});
  }
  void PutDirectColour(int row, int column, const wchar_t* characters,
                       text::Rgb24 foreground,
                       text::Rgb24 background) override {
    direct[{row, column}] = {std::wstring(characters), foreground, background};
    ++direct_puts;
  }
  void Erase() override {
    cells.clear();
    ++erases;
  }
  void MoveCursor(int, int) override {}
  void ShowCursor(bool) override {}
  void Update() override { ++updates; }
  void Beep() override {}

  // Row `row` (0-based) as text, a space for a cell never drawn.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
      const auto cell = cells.find({row, column});
      text +=
          cell == cells.end() ? ' ' : static_cast<char>(cell->second.first[0]);
    }
    return text;
  }
  const CellLook* LookAt(int row, int column) const {
    const auto cell = cells.find({row, column});
    return cell == cells.end() ? nullptr : &cell->second.second;
  }

  struct DirectCell {
    std::wstring characters;
    text::Rgb24 foreground;
    text::Rgb24 background;
  };
  std::map<std::pair<int, int>, std::pair<std::wstring, CellLook>> cells;
  std::map<std::pair<int, int>, DirectCell> direct;
  int direct_puts = 0;
  std::map<short, std::pair<int, int>> pairs;
  int drawn = 0;
  int erases = 0;
  int updates = 0;

 private:
  void Put(int row, int column, std::wstring characters, const CellLook& look) {
    cells[{row, column}] = {std::move(characters), look};
    ++drawn;
  }
  int rows_;
  int columns_;
};

Capabilities Colour16() {
  Capabilities capabilities;
  capabilities.colour_form = ColourForm::k256;
  capabilities.pc_colours = 16;
  return capabilities;
}

text::TextScreen Layout(std::string_view first_row) {
  text::TextScreen screen(80, 25);
  screen.SetAttribute(0x1E);
  screen.WriteText(first_row);
  screen.HideCursor();
  return screen;
}

// The list's pairs in each form of the PC colours: yellow on blue (0x1E).
TEST(FrameOutput, PcColoursInEachForm) {
  const struct {
    PcColourForm form;
    std::pair<int, int> yellow_on_blue;
  } kCases[] = {{PcColourForm::kTerminal, {11, 4}},
                {PcColourForm::kFixed256, {227, 19}},
                {PcColourForm::kRgb, {0xFFFF55, 0x0001AA}}};
  for (const auto& c : kCases) {
    MemoryScreen terminal(25, 80);
    Capabilities capabilities = Colour16();
    capabilities.pc_colour_form = c.form;
    FrameOutput frame(terminal, capabilities, 25);
    frame.Present(Layout("HELLO"));
    const CellLook* look = terminal.LookAt(0, 0);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(terminal.pairs.at(look->pair), c.yellow_on_blue);
  }
}

TEST(FrameOutput, SendsOnlyTheCellsThatChanged) {
  MemoryScreen terminal(25, 80);
  FrameOutput frame(terminal, Colour16(), 25);
  text::TextScreen screen = Layout("HELLO");
  frame.Present(screen);
  EXPECT_EQ(terminal.RowText(0).substr(0, 6), "HELLO ");
  EXPECT_EQ(terminal.drawn, 80 * 25);
  // Yellow on blue: bright yellow (ANSI 3 + 8) on ANSI blue (4).
  const CellLook* look = terminal.LookAt(0, 0);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(terminal.pairs.at(look->pair), (std::pair<int, int>{11, 4}));

  terminal.drawn = 0;
  const int updates = terminal.updates;
  frame.Present(screen);
  EXPECT_EQ(terminal.drawn, 0);
  EXPECT_EQ(terminal.updates, updates) << "nothing to send, no update";

  screen.MoveCursor(2, 1);
  screen.WriteText("A");
  frame.Present(screen);
  EXPECT_EQ(terminal.drawn, 1);
  EXPECT_EQ(terminal.RowText(0).substr(0, 6), "HALLO ");

  // Another screen with the same cells sends nothing either.
  terminal.drawn = 0;
  const text::TextScreen copy = screen;
  frame.Present(copy);
  EXPECT_EQ(terminal.drawn, 0);
}

TEST(FrameOutput, ATerminalTooSmallShowsTheNoticeAndNoSideArea) {
  MemoryScreen terminal(25, 50);
  FrameOutput frame(terminal, Colour16(), 25);
  frame.Present(Layout("HELLO"));
  EXPECT_TRUE(frame.NoticeShown());
  EXPECT_EQ(terminal.RowText(0),
            "Needs at least 80 x 24; this is 50 x 25.          ");
  EXPECT_EQ(terminal.RowText(1), std::string(50, ' '));
  EXPECT_EQ(frame.SideColumns(), 0);
}

TEST(FrameOutput, TheSideAreaIsDrawnBesideTheLayoutAtItsSizeOnly) {
  MemoryScreen terminal(50, 160);
  FrameOutput frame(terminal, Colour16(), 50);
  text::TextScreen layout(80, 50);
  frame.Present(layout);
  ASSERT_EQ(frame.SideColumns(), 79);
  ASSERT_EQ(frame.SideRows(), 50);

  text::TextScreen stale(40, 50);
  stale.WriteText("OLD");
  terminal.drawn = 0;
  frame.PresentSide(stale);
  EXPECT_EQ(terminal.drawn, 0) << "a screen of another size is not shown";

  text::TextScreen side(79, 50);
  side.SetAttribute(0x70);
  side.ClearWindow();
  side.WriteText("PIC");
  frame.PresentSide(side);
  EXPECT_EQ(terminal.RowText(0).substr(81, 4), "PIC ");
  // Every cell of the area differs from a blank in its attribute, so
  // every one is drawn with its own colours.
  EXPECT_EQ(terminal.drawn, 79 * 50);
  terminal.drawn = 0;
  frame.PresentSide(side);
  EXPECT_EQ(terminal.drawn, 0);
}

TEST(FrameOutput, AWideCharacterBrokenApartIsClearedFirst) {
  MemoryScreen terminal(25, 80);
  FrameOutput frame(terminal, Colour16(), 25);
  text::TextScreen screen(80, 25);
  screen.WriteText("\u6F22x");
  frame.Present(screen);
  screen.MoveCursor(2, 1);
  screen.WriteText("y");
  frame.Present(screen);
  // The half left over is a narrow blank, not part of a wide character.
  EXPECT_EQ(terminal.RowText(0).substr(0, 3), " yx");
  EXPECT_EQ(terminal.cells.at({0, 0}).first, L" ");
}

// Sixteen colours by number, as the Spectrum's: each component off, or
// 0xC0, or 0xFF in the bright half.
text::PicturePalette SixteenColours() {
  text::PicturePalette palette;
  for (int colour = 0; colour < 16; ++colour) {
    const std::uint8_t level = colour >= 8 ? 0xFF : 0xC0;
    palette[static_cast<std::size_t>(colour)] = {
        static_cast<std::uint8_t>((colour & 2) != 0 ? level : 0),
        static_cast<std::uint8_t>((colour & 4) != 0 ? level : 0),
        static_cast<std::uint8_t>((colour & 1) != 0 ? level : 0)};
  }
  return palette;
}

// A side area at 160 x 50 beside an empty layout, in `form`, given the
// sixteen colours unless `palette` is false.
struct SideTerminal {
  explicit SideTerminal(ColourForm form, bool palette = true)
      : frame(terminal, Capabilities16(form), 50) {
    if (palette) frame.SetPicturePalette(SixteenColours());
    frame.Present(text::TextScreen(80, 50));
  }
  static Capabilities Capabilities16(ColourForm form) {
    Capabilities capabilities;
    capabilities.colour_form = form;
    capabilities.pc_colours = form == ColourForm::kNone ? 0 : 16;
    return capabilities;
  }
  MemoryScreen terminal{50, 160};
  FrameOutput frame;
};

// Two braille cells in picture colours (red on blue; bright yellow on bright
// white) and one in its attribute alone, at the side area's first row.
text::TextScreen PictureSide() {
  text::TextScreen side(79, 50);
  side.SetAttribute(0x70);
  side.WriteText("\u2801\u2802\u2803");
  side.SetPictureColours(1, 1, text::PictureColoursOf(2, 1, false));
  side.SetPictureColours(2, 1, text::PictureColoursOf(6, 7, true));
  return side;
}

// Picture colours in the colour pairs of each indexed form, the nearest of
// 256, the ANSI colours with or without the bright half; without colours
// the cells keep their attributes' look. A cell without picture colours
// is a PC cell in every form.
TEST(FrameOutput, PictureColoursInEachIndexedForm) {
  const struct {
    ColourForm form;
    std::pair<int, int> red_on_blue;
    std::pair<int, int> yellow_on_white;
  } kCases[] = {
      {ColourForm::k256, {124, 19}, {226, 231}},
      {ColourForm::kSixteen, {1, 4}, {11, 15}},
      {ColourForm::kEight, {1, 4}, {3, 7}},
  };
  for (const auto& c : kCases) {
    SideTerminal side(c.form);
    side.frame.PresentSide(PictureSide());
    const MemoryScreen& terminal = side.terminal;
    ASSERT_NE(terminal.LookAt(0, 81), nullptr);
    EXPECT_EQ(terminal.pairs.at(terminal.LookAt(0, 81)->pair), c.red_on_blue);
    EXPECT_EQ(terminal.pairs.at(terminal.LookAt(0, 82)->pair),
              c.yellow_on_white);
    EXPECT_FALSE(terminal.LookAt(0, 82)->bold);
    // Black on light grey, as the PC shows 0x70.
    EXPECT_EQ(terminal.pairs.at(terminal.LookAt(0, 83)->pair),
              (std::pair<int, int>{0, 7}));
    EXPECT_EQ(terminal.cells.at({0, 81}).first, L"\u2801");
    EXPECT_TRUE(terminal.direct.empty());
  }
  SideTerminal none(ColourForm::kNone);
  none.frame.PresentSide(PictureSide());
  for (const int column : {81, 82, 83}) {
    const CellLook* look = none.terminal.LookAt(0, column);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->pair, 0);
    EXPECT_FALSE(look->bold || look->reverse || look->invisible);
  }
  EXPECT_TRUE(none.terminal.direct.empty());
}

// Picture colours whose components were never given are not guessed: the
// cells show their attributes, black on light grey, in every form.
TEST(FrameOutput, PictureColoursWithoutTheirPaletteShowTheAttributes) {
  for (const ColourForm form :
       {ColourForm::k256, ColourForm::kSixteen, ColourForm::kDirect}) {
    SideTerminal side(form, false);
    side.frame.PresentSide(PictureSide());
    const MemoryScreen& terminal = side.terminal;
    for (const int column : {81, 82, 83}) {
      ASSERT_NE(terminal.LookAt(0, column), nullptr);
      EXPECT_EQ(terminal.pairs.at(terminal.LookAt(0, column)->pair),
                (std::pair<int, int>{0, 7}));
    }
    EXPECT_TRUE(terminal.direct.empty());
  }
}

// In 24-bit colours the picture's cells go beside ncurses, which holds the
// same placeholder in each: a change of the picture alone sends the cells
// that changed and nothing through ncurses; where ncurses draws a
// placeholder, the 24-bit cells of that row are sent again.
TEST(FrameOutput, TwentyFourBitCellsGoBesideNcurses) {
  SideTerminal side(ColourForm::kDirect);
  text::TextScreen picture = PictureSide();
  side.frame.PresentSide(picture);
  MemoryScreen& terminal = side.terminal;
  ASSERT_EQ(terminal.direct.size(), 2u);
  const MemoryScreen::DirectCell& red = terminal.direct.at({0, 81});
  EXPECT_EQ(red.characters, L"\u2801");
  EXPECT_EQ(red.foreground, (text::Rgb24{0xC0, 0, 0}));
  EXPECT_EQ(red.background, (text::Rgb24{0, 0, 0xC0}));
  const MemoryScreen::DirectCell& yellow = terminal.direct.at({0, 82});
  EXPECT_EQ(yellow.foreground, (text::Rgb24{0xFF, 0xFF, 0}));
  EXPECT_EQ(yellow.background, (text::Rgb24{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(terminal.cells.at({0, 81}).first, kDirectColourPlaceholder);
  EXPECT_TRUE(terminal.LookAt(0, 81)->invisible);
  EXPECT_EQ(terminal.cells.at({0, 83}).first, L"\u2803");

  // The picture changes: its cells alone, none through ncurses.
  terminal.drawn = 0;
  terminal.direct_puts = 0;
  picture.MoveCursor(2, 1);
  picture.SetAttribute(0x70);
  picture.WriteText("\u28FF");
  picture.SetPictureColours(2, 1, text::PictureColoursOf(6, 7, true));
  picture.SetPictureColours(1, 1, text::PictureColoursOf(1, 2, false));
  side.frame.PresentSide(picture);
  EXPECT_EQ(terminal.direct_puts, 2);
  EXPECT_EQ(terminal.direct.at({0, 82}).characters, L"\u28FF");
  EXPECT_EQ(terminal.direct.at({0, 81}).foreground, (text::Rgb24{0, 0, 0xC0}));
  EXPECT_EQ(terminal.drawn, 0);

  // The PC cell becomes a picture cell: ncurses draws a placeholder, and
  // the row's 24-bit cells are all sent again.
  terminal.direct_puts = 0;
  picture.SetPictureColours(3, 1, text::PictureColoursOf(4, 0, false));
  side.frame.PresentSide(picture);
  EXPECT_EQ(terminal.cells.at({0, 83}).first, kDirectColourPlaceholder);
  EXPECT_EQ(terminal.direct.at({0, 83}).foreground, (text::Rgb24{0, 0xC0, 0}));
  EXPECT_EQ(terminal.direct_puts, 1 + 3);
}

// The description's keys become bindings: those with a PC code give it,
// the others are read whole for nothing, and the mouse's prefix is left
// out.
TEST(TerminalKeys, DescriptionKeysBecomeBindings) {
  const std::vector<text::KeyBinding> bindings = DescriptionBindings({
      {"kcuu1", "\x1BOA"},
      {"kf1", "\x1B[[A"},
      {"kcbt", "\x1B\t"},
      {"kbs", "\x7F"},
      {"kf13", "\x1B[25~"},
      {"kmous", "\x1B[M"},
      {"kend", ""},
  });
  ASSERT_EQ(bindings.size(), 5u);
  const std::tuple<const char*, int, int> kExpected[] = {
      {"\x1BOA", 0, 0x48}, {"\x1B[[A", 0, 0x3B}, {"\x1B\t", 0, 0x0F},
      {"\x7F", 8, 0},      {"\x1B[25~", -1, -1},
  };
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const auto& [sequence, character, scan] = kExpected[i];
    EXPECT_EQ(bindings[i].sequence, sequence);
    if (character < 0) {
      EXPECT_FALSE(bindings[i].key.has_value());
      continue;
    }
    ASSERT_TRUE(bindings[i].key.has_value());
    EXPECT_EQ(bindings[i].key->character, character);
    EXPECT_EQ(bindings[i].key->scan, scan);
  }
}

}  // namespace
}  // namespace morvane::platform
