#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "picture/resize.hpp"
#include "spectrum/attribute.hpp"
#include "spectrum/colour_options.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/zx0.hpp"

// What one run of the program converts, and into what: the options of the
// command line and of the list alike.
namespace morvane::convert {

// The extension of every screen file, whatever the case of the source's.
inline constexpr std::string_view kScreenExtension = ".scr";
// The extension of the tape file written beside it on request.
inline constexpr std::string_view kTapeExtension = ".tap";
// The extension of the compressed screen beside the screen file.
inline constexpr std::string_view kZx0Extension = ".scr.zx0";

// Which sources a run takes and what it makes of them.
enum class PictureMode {
  // Monochrome 256 x 192 bitmaps by the size test, the default.
  kBitmap,
  // Any picture into a colour screen (--colour).
  kColour,
  // Only a picture a Spectrum shows as it is, converted losslessly
  // (--colour=exact).
  kExactColour,
  // Any picture into a monochrome screen (--mono).
  kMono,
};

// The language of the include file a build takes the screen in.
enum class IncludeLanguage {
  kAssembler,  // NAME.scr.asm: a label, DEFB lines and the length as EQU
  kC,          // NAME.scr.h: a static const unsigned char array and its length
};

// What every conversion of one run writes. The default is the 6144-byte
// .scr and nothing else.
struct ConversionOptions {
  // The byte of the 768 attribute bytes appended to the .scr (6912 bytes in
  // all), or none for the display file alone.
  std::optional<std::uint8_t> attributes;
  // Also write NAME.tap beside the .scr: a tape that loads the screen, always
  // in its 6912-byte form (with `attributes`' byte, else
  // spectrum::kPlainAttribute).
  bool tap = false;
  // The name in the tape's headers; empty: made from the source's base name.
  std::string tap_name;
  PictureMode mode = PictureMode::kBitmap;
  // How the picture modes dither, fit and choose BRIGHT.
  spectrum::Dither dither = spectrum::Dither::kFloydSteinberg;
  picture::FitMode fit = picture::FitMode::kPad;
  spectrum::BrightMode bright = spectrum::BrightMode::kAuto;
  // Also write NAME.scr.zx0 beside the .scr: the .scr compressed with ZX0 in
  // this version. For --to-png, the version a .zx0 FILE is read in.
  std::optional<spectrum::Zx0Version> zx0 = std::nullopt;
  // Also write the screen as an include file for a build: the .scr, or the
  // .scr.zx0 with `zx0` (NAME.scr.zx0.asm, NAME.scr.zx0.h).
  std::optional<IncludeLanguage> include = std::nullopt;
  // --screens: the list shows screen files too, and a source named NAME.scr
  // (any case) is turned into its picture, NAME.scr.png, as --to-png does.
  bool screens = false;
  // --terminal-colours: not a conversion's, the interactive program's: the
  // list in the terminal's own sixteen colours, as its theme has them.
  bool terminal_colours = false;
};

// The attribute of every cell of a monochrome screen, a bitmap's or a
// picture's: --attributes' byte or the plain black on white, and with
// --bright=on or --bright=off its BRIGHT set or cleared.
constexpr spectrum::Attribute MonoAttribute(const ConversionOptions& options) {
  const spectrum::Attribute byte(
      options.attributes.value_or(spectrum::kPlainAttribute));
  switch (options.bright) {
    case spectrum::BrightMode::kOn:
      return byte.WithBright(true);
    case spectrum::BrightMode::kOff:
      return byte.WithBright(false);
    case spectrum::BrightMode::kAuto:
      break;
  }
  return byte;
}

// Whether a run's screen files keep their 768 attributes (6912 bytes): a
// colour screen always, a monochrome one with --attributes.
constexpr bool ScreenFilesKeepAttributes(const ConversionOptions& options) {
  return options.mode == PictureMode::kColour ||
         options.mode == PictureMode::kExactColour ||
         options.attributes.has_value();
}

}  // namespace morvane::convert
