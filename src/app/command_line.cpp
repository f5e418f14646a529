#include "app/command_line.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "app/build_files.hpp"
#include "app/picture_conversion.hpp"
#include "app/png_conversion.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/tape_image.hpp"
#include "text/display_text.hpp"

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif

namespace morvane::app {
namespace {

using Action = ProgramArguments::Action;

// Names from the command line or the file system are printed so that none of
// their bytes can act on a terminal.
std::string Shown(std::string_view path) { return text::ShowableText(path); }

// The errors of old, with a pointer to the help.
std::string UsageErrorWithHint(std::string_view message) {
  return "morvane: " + std::string(message) + "\n" +
         "Try 'morvane --help' for more information.\n";
}

// A bad value or a conflict: one line that names the option and what it
// takes.
std::string UsageErrorLine(std::string_view message) {
  return "morvane: " + std::string(message) + "\n";
}

// BYTE: decimal, or hex after "0x", 0 to 255.
std::optional<std::uint8_t> ParseByte(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * static_cast<unsigned>(base) + digit;
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

ProgramArguments UsageError(std::string text) {
  ProgramArguments result;
  result.action = Action::kUsageError;
  result.usage_error = std::move(text);
  return result;
}

constexpr std::string_view kByteTakes =
    "BYTE must be 0 to 255, in decimal or as 0x hex";
constexpr std::string_view kTapNameTakes =
    "TEXT must be 1 to 10 printable ASCII characters";
constexpr std::string_view kPngConflict =
    ": it takes screen FILEs and writes only their pictures";

// An option that takes one of a few words (the picture modes', --include).
// Constant data, so that a start costs nothing for them.
template <typename Value, std::size_t kWords>
struct WordOption {
  std::string_view name;   // "--dither"
  std::string_view takes;  // "none, floyd-steinberg, atkinson or ordered"
  std::array<std::pair<std::string_view, Value>, kWords> words;
};

constexpr WordOption<spectrum::Dither, 4> kDitherOption = {
    "--dither",
    "none, floyd-steinberg, atkinson or ordered",
    {{{"none", spectrum::Dither::kNone},
      {"floyd-steinberg", spectrum::Dither::kFloydSteinberg},
      {"atkinson", spectrum::Dither::kAtkinson},
      {"ordered", spectrum::Dither::kOrdered}}}};
constexpr WordOption<picture::FitMode, 3> kFitOption = {
    "--fit",
    "pad, crop or stretch",
    {{{"pad", picture::FitMode::kPad},
      {"crop", picture::FitMode::kCrop},
      {"stretch", picture::FitMode::kStretch}}}};
constexpr WordOption<spectrum::BrightMode, 3> kBrightOption = {
    "--bright",
    "auto, off or on",
    {{{"auto", spectrum::BrightMode::kAuto},
      {"off", spectrum::BrightMode::kOff},
      {"on", spectrum::BrightMode::kOn}}}};
constexpr WordOption<IncludeLanguage, 2> kIncludeOption = {
    "--include",
    "asm or c",
    {{{"asm", IncludeLanguage::kAssembler}, {"c", IncludeLanguage::kC}}}};

// Whether `arg` is `option`, as "--dither=WORD" or "--dither WORD".
bool IsWordOption(std::string_view arg, std::string_view option) {
  return arg == option ||
         (arg.starts_with(option) && arg.size() > option.size() &&
          arg[option.size()] == '=');
}

// The word of "--dither=WORD" or of "--dither WORD" (taking the next
// argument), as a value, or the usage error's line.
template <typename Value, std::size_t kWords>
std::optional<Value> ParseWord(const WordOption<Value, kWords>& option,
                               std::span<const std::string> args,
                               std::size_t& i, std::string& error) {
  const std::string& arg = args[i];
  std::string_view word;
  if (arg == option.name) {
    if (i + 1 == args.size()) {
      error = UsageErrorLine(std::string(option.name) +
                             " needs a value: " + std::string(option.takes));
      return std::nullopt;
    }
    word = args[++i];
  } else {
    word = std::string_view(arg).substr(option.name.size() + 1);
  }
  for (const auto& [name, value] : option.words) {
    if (word == name) return value;
  }
  error =
      UsageErrorLine(std::string(option.name) + "=" + Shown(std::string(word)) +
                     ": takes " + std::string(option.takes));
  return std::nullopt;
}

}  // namespace

std::string UsageText() {
  return "Usage: morvane [OPTIONS] FILE...\n"
         "       morvane [OPTIONS]\n"
         "       morvane --to-png FILE...\n"
         "Turns 256x192 monochrome bitmaps, or with --colour or --mono any\n"
         "picture, into ZX Spectrum screen files.\n"
         "\n"
         "Each FILE is converted into NAME.scr beside it: the 6144 bytes of\n"
         "a Spectrum display file. Without FILE morvane shows a full-screen\n"
         "list of the current directory to choose files from, and converts\n"
         "them with the same options.\n"
         "\n"
         "  --attributes[=BYTE]  append 768 attribute bytes, each BYTE (0 to\n"
         "                       255, decimal or 0x hex; 0x38, black ink on\n"
         "                       white paper, without it), making the\n"
         "                       6912-byte .scr of emulators\n"
         "  --tap                also write NAME.tap beside the .scr: a tape\n"
         "                       that loads the screen (always the 6912-byte\n"
         "                       form) with LOAD \"\"\n"
         "  --tap-name=TEXT      the name in the tape's headers, 1 to 10\n"
         "                       printable ASCII characters (default: the\n"
         "                       source's base name, cut to 10); implies "
         "--tap\n"
         "  --zx0[=classic]      also write NAME.scr.zx0: the .scr "
         "compressed\n"
         "                       with ZX0 (version 2; classic: version 1)\n"
         "  --include=LANGUAGE   also write the screen as source text for a\n"
         "                       build: asm, NAME.scr.asm (DEFB lines); c,\n"
         "                       NAME.scr.h (a C array); with --zx0, of the\n"
         "                       .scr.zx0 (NAME.scr.zx0.asm, NAME.scr.zx0.h)\n"
         "  --screens            also list .scr screen files (6144, 6912 or\n"
         "                       7040 bytes), shown in their colours beside\n"
         "                       the list, and turn each one chosen, as each\n"
         "                       FILE named NAME.scr, into its picture\n"
         "                       NAME.scr.png as --to-png does\n"
         "  --to-png             read each FILE as a screen file (6144 or "
         "6912\n"
         "                       bytes, or a NAME.zx0 compressed with ZX0) "
         "and\n"
         "                       write its picture to FILE.png; goes with\n"
         "                       none of the options above or below but\n"
         "                       --zx0=classic, which reads a .zx0 as "
         "version 1\n"
         "  --quiet              print only problems (needs FILE)\n"
         "  --                   end of options: every later argument is a "
         "FILE\n"
         "  --help               print this text and exit\n"
         "  --version            print the version and exit\n"
         "\n"
         "Any picture (BMP, PNG, GIF or JPEG, of any size; the list shows\n"
         "them all):\n"
         "  --colour, --color    a colour screen of 6912 bytes, an ink, a\n"
         "                       paper and BRIGHT for each 8x8 cell, the\n"
         "                       picture fitted into 256x192\n"
         "  --colour=exact       only a 256x192 picture a Spectrum shows as\n"
         "                       it is, converted losslessly; any other is\n"
         "                       refused, naming each cell that breaks the\n"
         "                       rules\n"
         "  --mono               a monochrome screen (6912 bytes with\n"
         "                       --attributes, whose ink and paper it uses)\n"
         "  --dither=METHOD      none, floyd-steinberg (the default), "
         "atkinson\n"
         "                       or ordered\n"
         "  --fit=HOW            pad (the default: the whole picture, on\n"
         "                       black), crop (the screen filled, the centre\n"
         "                       kept) or stretch\n"
         "  --bright=WHEN        auto (the default: each cell chooses), off\n"
         "                       or on; with --mono, off and on clear and set\n"
         "                       the attribute byte's BRIGHT\n"
         "\n"
         "Exit status: 0 when every FILE was converted, 1 when any was\n"
         "rejected or failed, 2 for a usage error.\n";
}

ProgramArguments ParseArguments(std::span<const std::string> args) {
  ProgramArguments result;
  ConversionOptions& conversion = result.conversion;
  bool options_ended = false;
  bool to_png = false;
  // The options --to-png cannot go with, as the user wrote them.
  std::string screen_option;
  // The picture mode's option and the options that need one, as written.
  std::string mode_option;
  std::string attributes_option;
  std::string dither_option;
  std::string fit_option;
  std::string bright_option;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      result.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--quiet") {
      result.quiet = true;
    } else if (arg == "--attributes") {
      conversion.attributes = spectrum::kPlainAttribute;
      screen_option = attributes_option = "--attributes";
    } else if (arg.starts_with("--attributes=")) {
      const std::optional<std::uint8_t> byte =
          ParseByte(std::string_view(arg).substr(13));
      if (!byte) {
        return UsageError(
            UsageErrorLine(Shown(arg) + ": " + std::string(kByteTakes)));
      }
      conversion.attributes = byte;
      screen_option = attributes_option = "--attributes";
    } else if (arg == "--tap") {
      conversion.tap = true;
      screen_option = "--tap";
    } else if (arg == "--tap-name" || arg.starts_with("--tap-name=")) {
      std::string name;
      if (arg == "--tap-name") {
        if (i + 1 == args.size()) {
          return UsageError(UsageErrorLine("--tap-name needs TEXT: " +
                                           std::string(kTapNameTakes)));
        }
        name = args[++i];
      } else {
        name = arg.substr(11);
      }
      if (!spectrum::IsValidTapeName(name)) {
        return UsageError(UsageErrorLine("--tap-name=" + Shown(name) + ": " +
                                         std::string(kTapNameTakes)));
      }
      conversion.tap = true;
      conversion.tap_name = std::move(name);
      screen_option = "--tap-name";
    } else if (IsWordOption(arg, "--colour") || IsWordOption(arg, "--color")) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      PictureMode mode = PictureMode::kColour;
      if (equals != std::string::npos) {
        if (arg.substr(equals + 1) != "exact") {
          return UsageError(UsageErrorLine(
              Shown(arg) + ": takes no value, or exact (" + name +
              "=exact: only a picture a Spectrum shows as it is)"));
        }
        mode = PictureMode::kExactColour;
      }
      if (conversion.mode == PictureMode::kMono) {
        return UsageError(UsageErrorLine(
            name +
            " cannot go with --mono: a screen is either in colour or "
            "monochrome"));
      }
      conversion.mode = mode;
      screen_option = mode_option = Shown(arg);
    } else if (arg == "--mono") {
      if (conversion.mode == PictureMode::kColour ||
          conversion.mode == PictureMode::kExactColour) {
        return UsageError(
            UsageErrorLine("--mono cannot go with " + mode_option +
                           ": a screen is either in colour or monochrome"));
      }
      conversion.mode = PictureMode::kMono;
      screen_option = mode_option = "--mono";
    } else if (IsWordOption(arg, kDitherOption.name)) {
      const std::optional<spectrum::Dither> dither =
          ParseWord(kDitherOption, args, i, error);
      if (!dither) return UsageError(error);
      conversion.dither = *dither;
      screen_option = dither_option = "--dither";
    } else if (IsWordOption(arg, kFitOption.name)) {
      const std::optional<picture::FitMode> fit =
          ParseWord(kFitOption, args, i, error);
      if (!fit) return UsageError(error);
      conversion.fit = *fit;
      screen_option = fit_option = "--fit";
    } else if (IsWordOption(arg, kBrightOption.name)) {
      const std::optional<spectrum::BrightMode> bright =
          ParseWord(kBrightOption, args, i, error);
      if (!bright) return UsageError(error);
      conversion.bright = *bright;
      screen_option = bright_option = "--bright";
    } else if (arg == "--zx0" || arg.starts_with("--zx0=")) {
      if (arg == "--zx0") {
        conversion.zx0 = spectrum::Zx0Version::kV2;
      } else if (std::string_view(arg).substr(6) == "classic") {
        conversion.zx0 = spectrum::Zx0Version::kClassic;
      } else {
        return UsageError(UsageErrorLine(
            Shown(arg) +
            ": takes no value, or classic (version 1 of the format)"));
      }
    } else if (IsWordOption(arg, kIncludeOption.name)) {
      const std::optional<IncludeLanguage> include =
          ParseWord(kIncludeOption, args, i, error);
      if (!include) return UsageError(error);
      conversion.include = *include;
      screen_option = "--include";
    } else if (arg == "--to-png") {
      to_png = true;
    } else if (arg == "--screens") {
      conversion.screens = true;
      screen_option = "--screens";
    } else if (arg == "--help") {
      result.action = Action::kHelp;
      return result;
    } else if (arg == "--version") {
      result.action = Action::kVersion;
      return result;
    } else {
      return UsageError(UsageErrorWithHint("unknown option: " + Shown(arg)));
    }
  }
  if (to_png) {
    if (!screen_option.empty()) {
      return UsageError(UsageErrorLine("--to-png cannot go with " +
                                       screen_option +
                                       std::string(kPngConflict)));
    }
    // --zx0=classic tells how to read .zx0 FILEs; --zx0 would tell nothing.
    if (result.conversion.zx0 == spectrum::Zx0Version::kV2) {
      return UsageError(UsageErrorLine(
          "--to-png cannot go with --zx0: a .zx0 FILE is read as version 2 "
          "without it (--zx0=classic reads version 1)"));
    }
    if (result.files.empty()) {
      return UsageError(UsageErrorLine(
          "--to-png needs FILE...: the screen files to turn into pictures"));
    }
    result.action = Action::kToPng;
    return result;
  }
  for (const std::string* option :
       {&dither_option, &fit_option, &bright_option}) {
    if (!option->empty() && conversion.mode == PictureMode::kBitmap) {
      return UsageError(
          UsageErrorLine(*option +
                         " needs --colour or --mono: it tells how a picture of "
                         "any kind is converted"));
    }
  }
  const bool colour = conversion.mode == PictureMode::kColour ||
                      conversion.mode == PictureMode::kExactColour;
  if (colour && !attributes_option.empty()) {
    return UsageError(
        UsageErrorLine(mode_option +
                       " cannot go with --attributes: a colour screen has "
                       "an attribute of its own in every cell"));
  }
  if (conversion.mode == PictureMode::kExactColour) {
    for (const std::string* option : {&dither_option, &fit_option}) {
      if (!option->empty()) {
        return UsageError(
            UsageErrorLine(mode_option + " cannot go with " + *option +
                           ": an exact picture is converted as it is"));
      }
    }
  }
  if (result.files.empty()) {
    if (result.quiet) {
      return UsageError(UsageErrorWithHint("no FILE to convert"));
    }
    result.action = Action::kInteractive;
    return result;
  }
  result.action = Action::kConvert;
  return result;
}

int RunCommandLine(const ProgramArguments& arguments, std::ostream& out,
                   std::ostream& err) {
  switch (arguments.action) {
    case Action::kUsageError:
      err << arguments.usage_error;
      return kExitUsage;
    case Action::kInteractive:
      // The interactive program is main's to start; here a FILE is needed.
      err << UsageErrorWithHint("no FILE to convert");
      return kExitUsage;
    case Action::kHelp:
      out << UsageText();
      break;
    case Action::kVersion:
      out << "morvane " MORVANE_VERSION "\n";
      break;
    case Action::kToPng:
      return RunToPng(
          arguments.files, out, err, arguments.quiet,
          arguments.conversion.zx0.value_or(spectrum::Zx0Version::kV2));
    case Action::kConvert: {
      const RuleOfRun run_rule(arguments.conversion);
      const WithBuildFiles with_build_files(run_rule.Get(),
                                            arguments.conversion);
      const ScreenToPicture screens;
      return ConvertOnStreams(
          arguments.files,
          [&](const SourceFile& file) -> const SourceRule& {
            if (TakenAsScreenFile(file.Path(), arguments.conversion)) {
              return screens;
            }
            return with_build_files;
          },
          arguments.quiet, out, err);
    }
  }
  return StatusAfterOutput(out, err, kExitConverted);
}

}  // namespace morvane::app
