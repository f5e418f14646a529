#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>

#include "platform/curses_screen.hpp"
#include "text/picture_colours.hpp"
#include "text/side_display.hpp"
#include "text/text_screen.hpp"

namespace morvane::platform {

// The richest colours a terminal takes: none, the eight ANSI colours, their
// sixteen with the bright ones, the 256-colour palette, or any 24-bit colour.
enum class ColourForm { kNone, kEight, kSixteen, k256, kDirect };

// What is known of the terminal at start: the environment's word on it and
// its description's.
struct TerminalFacts {
  std::string term;       // TERM
  std::string colorterm;  // COLORTERM
  bool no_color = false;  // NO_COLOR set and not empty
  bool utf8 = true;       // the locale's character set is UTF-8
  bool has_colours = false;
  int colours = 0;
  bool direct_colour_flag = false;  // the description's RGB or Tc flag
  // --terminal-colours: the PC colours in the terminal's own sixteen.
  bool terminal_colours = false;
};

// The environment's part of the facts, each variable read once, and the
// locale's character set.
TerminalFacts FactsFromEnvironment();

// How the sixteen PC colours of the list are sent where the description
// has sixteen or more: as the terminal's own sixteen (whose theme may make
// them anything: light cyan on a light blue, white on near white), as the
// nearest of the 256-colour palette's fixed part, which no theme changes,
// or as their own RGB values where ncurses takes colour numbers as RGB.
enum class PcColourForm { kTerminal, kFixed256, kRgb };

// What the program may use of the terminal, decided once at start.
struct Capabilities {
  // For colours beyond the PC's (the area beside the 80 columns may show
  // a picture's own): the richest form the terminal takes.
  ColourForm colour_form = ColourForm::kNone;
  // The colours the PC attributes are shown in, by the description's count:
  // 16 (the bright ones too), 8 (brightness as bold) or 0 (reverse video
  // and bold stand in).
  int pc_colours = 0;
  PcColourForm pc_colour_form = PcColourForm::kTerminal;
  bool utf8 = true;
  text::PreviewGlyphs side_glyphs = text::PreviewGlyphs::kBraille;
};

Capabilities CapabilitiesOf(const TerminalFacts& facts);

// The bytes that undo what a session sets, in reverse: attributes, keypad
// mode, cursor, alternate screen; for a restore on a fatal signal.
std::string ResetSequence(const CursesScreen& screen);

// For a terminal without an alternate screen (no smcup), where the
// program's last screen stays shown after the session: the bytes that
// clear it and home the cursor, its padding left out (a delay for hardware
// terminals, which ncurses alone would act on); empty for a terminal that
// has one, or no clear.
std::string ClearWithoutAlternateScreen(const CursesScreen& screen);

// The colour number PC colour `pc_colour` (0 to 15) is sent as in `form`:
// the ANSI colour with the bright half, the nearest of the fixed 256, or
// its RGB value (one below 256, black and blue, with green 1 added, so that
// no description takes it for a palette index).
int PcColourNumber(int pc_colour, PcColourForm form);

// How PC text attributes are shown on the terminal, and a picture's colours
// in the 256, 16 and 8-colour forms, with one colour pair per foreground and
// background, defined on `screen` when first needed.
class PcPalette {
 public:
  PcPalette(TerminalScreen& screen, int pc_colours,
            PcColourForm pc_colour_form = PcColourForm::kTerminal)
      : screen_(screen),
        pc_colours_(pc_colours),
        pc_colour_form_(pc_colour_form) {}
  CellLook LookOf(text::TextAttribute attribute);
  // `colours` (not kNoPictureColours) in `form`, one of those three: the
  // nearest of the 256, or the ANSI colours with the bright half, or
  // without it. A cell whose two colours are one in the form shows that
  // colour alone, and is drawn blank in a pair of that background that is
  // there already where one is: a terminal of eight colours has 64 pairs,
  // one of them fixed, and the picture with the list would need them all.
  struct PictureLook {
    CellLook look;
    bool blank = false;
  };
  PictureLook LookOfPicture(text::PictureColours colours, ColourForm form);
  // The components of the picture colours, whose nearest of the 256 the
  // 256-colour form shows.
  void SetPicturePalette(const text::PicturePalette& palette);

 private:
  short PairFor(int foreground, int background);
  short PairWithBackground(int background);

  TerminalScreen& screen_;
  int pc_colours_;
  PcColourForm pc_colour_form_;
  // The pairs of ANSI colours, of 16 foregrounds and 8 backgrounds, and the
  // others; and the pair of each PC foreground and background.
  short pairs_[16 * 8] = {};
  std::map<std::pair<int, int>, short> other_pairs_;
  short pc_pairs_[16 * 8] = {};
  short next_pair_ = 1;
  // Each picture colour's nearest of the 256.
  std::array<short, text::kPictureColourCount> in_256_ = {};
};

}  // namespace morvane::platform
