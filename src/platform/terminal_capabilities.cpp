/*
 * Decides what the program may use of the terminal and turns PC attributes and picture colours
 * into curses looks. FactsFromEnvironment fills only the environment's part of the facts; the
 * colour count and flags must be added before CapabilitiesOf, or the result has no colours.
 * PcPalette then works from the chosen forms, and its text and picture looks draw on one shared
 * supply of colour pairs. SetPicturePalette has to come before picture looks in the 256-colour
 * form.
 */
#include "platform/terminal_capabilities.hpp"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>

#include "text/pc_colours.hpp"

namespace morvane::platform {
namespace {

std::string Variable(const char* name) {
  // getenv returns null for an unset variable, which a std::string cannot be built from; unset and
  // empty therefore look the same to callers.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// PC colour numbers put red in bit 2 and blue in bit 0; ANSI the other way.
short AnsiColour(int pc_colour) {
  const int low = pc_colour & 7;
  // Swaps bits 0 and 2 and keeps bit 1: PC 1 becomes 4, and PC 6 (binary 110) becomes 3 (011).
  return static_cast<short>(((low & 1) << 2) | (low & 2) | ((low & 4) >> 2));
}

// The PC's own sixteen colours, by PC number.
constexpr text::Rgb24 kPcRgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF}};

}  // namespace

int PcColourNumber(int pc_colour, PcColourForm form) {
  const text::Rgb24 rgb = kPcRgb[pc_colour & 15];
  switch (form) {
    case PcColourForm::kTerminal:
      break;
    case PcColourForm::kFixed256:
      return text::NearestIn256(rgb);
    case PcColourForm::kRgb: {
      const int value = rgb.r << 16 | rgb.g << 8 | rgb.b;
      // Only black and blue have neither red nor green and fall below 0x100: blue 0x0000AA is sent
      // as 0x0001AA.
      return value < 0x100 ? value | 0x100 : value;
    }
  }
  // PC 12 has low bits 4, which map to 1, and its bright bit adds 8, giving 9.
  return AnsiColour(pc_colour) + ((pc_colour & 8) != 0 ? 8 : 0);
}

TerminalFacts FactsFromEnvironment() {
  TerminalFacts facts;
  facts.term = Variable("TERM");
  facts.colorterm = Variable("COLORTERM");
  facts.no_color = !Variable("NO_COLOR").empty();
  // nl_langinfo answers for the current locale, so setlocale must have run first; before that it
  // describes the "C" locale.
  facts.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return facts;
}

Capabilities CapabilitiesOf(const TerminalFacts& facts) {
  Capabilities capabilities;
  capabilities.utf8 = facts.utf8;
  if (facts.has_colours && !facts.no_color) {
    capabilities.pc_colours = facts.colours >= 16 ? 16 : 8;
    if (facts.colorterm == "truecolor" || facts.colorterm == "24bit" ||
        facts.direct_colour_flag || facts.colours >= 1 << 24) {
      capabilities.colour_form = ColourForm::kDirect;
    } else if (facts.colours >= 256) {
      capabilities.colour_form = ColourForm::k256;
    } else if (facts.colours >= 16) {
      capabilities.colour_form = ColourForm::kSixteen;
    } else {
      capabilities.colour_form = ColourForm::kEight;
    }
    // The PC's own colours where the terminal can show them: as RGB where
    // ncurses sends colour numbers as RGB, else the nearest of the fixed
    // 256 where the description has them (ncurses sends 24-bit colour only
    // for a direct-colour description); on 8 and 16 colours as ever.
    if (!facts.terminal_colours) {
      // Goes by the colour count alone, not COLORTERM: with "truecolor" and 256 colours, pictures
      // get kDirect while the PC colours get kFixed256.
      if (facts.colours >= 1 << 24) {
        capabilities.pc_colour_form = PcColourForm::kRgb;
      } else if (facts.colours >= 256) {
        capabilities.pc_colour_form = PcColourForm::kFixed256;
      }
    }
  }
  // The Linux console's fonts have the half blocks but no braille.
  if (!facts.utf8) {
    capabilities.side_glyphs = text::PreviewGlyphs::kNone;
  } else if (facts.term.compare(0, 5, "linux") == 0) {
    // Matches by prefix, so "linux-16color" counts too; other UTF-8 terminals keep the default
    // braille.
    capabilities.side_glyphs = text::PreviewGlyphs::kHalfBlocks;
  }
  return capabilities;
}

std::string ResetSequence(const CursesScreen& screen) {
  std::string reset;
  for (const char* name : {"sgr0", "rmkx", "cnorm", "rmcup"}) {
    if (const auto capability = screen.StringCapability(name)) {
      reset += *capability;
    }
  }
  return reset;
}

std::string ClearWithoutAlternateScreen(const CursesScreen& screen) {
  if (screen.StringCapability("smcup")) return "";
  const std::string clear = screen.StringCapability("clear").value_or("");
  std::string bytes;
  for (std::size_t i = 0; i < clear.size(); ++i) {
    if (clear.compare(i, 2, "$<") == 0) {
      const std::size_t end = clear.find('>', i);
      // A "$<" with no closing '>' is no padding and is copied like other bytes.
      if (end != std::string::npos) {
        // Stops on the '>' itself; the loop's increment then steps past it.
        i = end;
        continue;
      }
    }
    bytes += clear[i];
  }
  return bytes;
}

short PcPalette::PairFor(int foreground, int background) {
  short* pair = nullptr;
  // The largest index here is 15 * 8 + 7 = 127, the last of the array; larger colour numbers, such
  // as RGB values, go to the map.
  if (foreground < 16 && background < 8) {
    pair = &pairs_[foreground * 8 + background];
  } else {
    pair = &other_pairs_[{foreground, background}];
  }
  if (*pair == 0) {
    // Zero marks a slot without a pair, as numbering starts at 1. When the pairs run out the slot
    // stays zero and the caller gets pair 0, the terminal's default colours.
    if (next_pair_ >= screen_.ColourPairs()) return 0;
    screen_.DefinePair(next_pair_, foreground, background);
    *pair = next_pair_++;
  }
  return *pair;
}

short PcPalette::PairWithBackground(int background) {
  if (background < 8) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      if (const short pair = pairs_[foreground * 8 + background]; pair != 0) {
        return pair;
      }
    }
  }
  for (const auto& [colours, pair] : other_pairs_) {
    // An entry can hold zero, left by PairFor when no pair was free, and must be passed over.
    if (colours.second == background && pair != 0) return pair;
  }
  // The foreground does not show in a blank cell; it only has to differ from the background.
  return PairFor(background == 7 ? 0 : 7, background);
}

void PcPalette::SetPicturePalette(const text::PicturePalette& palette) {
  for (std::size_t colour = 0; colour < palette.size(); ++colour) {
    // Worked out once per palette, so that drawing a cell needs only a lookup.
    in_256_[colour] = static_cast<short>(text::NearestIn256(palette[colour]));
  }
}

PcPalette::PictureLook PcPalette::LookOfPicture(text::PictureColours colours,
                                                ColourForm form) {
  const int foreground = text::PictureForeground(colours);
  const int background = text::PictureBackground(colours);
  short ink = 0;
  short paper = 0;
  if (form == ColourForm::k256) {
    ink = in_256_[static_cast<std::size_t>(foreground)];
    paper = in_256_[static_cast<std::size_t>(background)];
  } else {
    int (*colour_in)(int) = form == ColourForm::kSixteen
                                ? text::PictureColourIn16
                                : text::PictureColourIn8;
    ink = static_cast<short>(colour_in(foreground));
    paper = static_cast<short>(colour_in(background));
  }
  PictureLook picture;
  // Compared after the reduction, since two different picture colours can land on the same
  // terminal colour, where a glyph would be invisible.
  if (ink == paper) {
    picture.blank = true;
    picture.look.pair = PairWithBackground(paper);
  } else {
    picture.look.pair = PairFor(ink, paper);
  }
  return picture;
}

// Without colours (a monochrome terminal, or NO_COLOR set) a cell whose
// background is none of black, blue and light grey (the highlight bar and the
// selected button, on cyan) is reverse video, and a yellow or light red
// foreground (marked rows, warnings) is bold.
CellLook PcPalette::LookOf(text::TextAttribute attribute) {
  const int foreground = attribute & 0x0F;
  // Bits 4 to 6 hold the background and bit 7 is blink: 0x1E is foreground 14 on background 1.
  const int background = (attribute >> 4) & 0x07;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  if (pc_colours_ >= 16) {
    // Kept by PC colour numbers, so the conversion and the pair search are done once per
    // combination; a zero left by a failed PairFor is tried again next time.
    short& pair = pc_pairs_[foreground * 8 + background];
    if (pair == 0) {
      pair = PairFor(PcColourNumber(foreground, pc_colour_form_),
                     PcColourNumber(background, pc_colour_form_));
    }
    look.pair = pair;
  } else if (pc_colours_ >= 8) {
    // AnsiColour drops the bright bit, so foregrounds 6 and 14 share a pair and differ only in
    // bold.
    look.pair = PairFor(AnsiColour(foreground), AnsiColour(background));
    look.bold = (foreground & 8) != 0;
  } else {
    look.reverse = background != text::kBlack && background != text::kBlue &&
                   background != text::kLightGrey;
    look.bold = foreground == text::kYellow || foreground == text::kLightRed;
  }
  return look;
}

}  // namespace morvane::platform
