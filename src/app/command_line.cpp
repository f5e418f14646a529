#include "app/command_line.hpp"

#include <string_view>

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

}  // namespace

std::string UsageText() {
  return "Usage: morvane [OPTIONS] FILE...\n"
         "       morvane [OPTIONS]\n"
         "       morvane --to-png FILE...\n"
         "Turns 256x192 monochrome bitmaps into ZX Spectrum screen files.\n"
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
         "  --to-png             read each FILE as a screen file (6144 or "
         "6912\n"
         "                       bytes) and write its picture to FILE.png;\n"
         "                       goes with none of the options above\n"
         "  --quiet              print only problems (needs FILE)\n"
         "  --                   end of options: every later argument is a "
         "FILE\n"
         "  --help               print this text and exit\n"
         "  --version            print the version and exit\n"
         "\n"
         "Exit status: 0 when every FILE was converted, 1 when any was\n"
         "rejected or failed, 2 for a usage error.\n";
}

ProgramArguments ParseArguments(std::span<const std::string> args) {
  ProgramArguments result;
  bool options_ended = false;
  bool to_png = false;
  // The options --to-png cannot go with, as the user wrote them.
  std::string screen_option;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      result.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--quiet") {
      result.quiet = true;
    } else if (arg == "--attributes") {
      result.conversion.attributes = spectrum::kPlainAttribute;
      screen_option = "--attributes";
    } else if (arg.starts_with("--attributes=")) {
      const std::optional<std::uint8_t> byte =
          ParseByte(std::string_view(arg).substr(13));
      if (!byte) {
        return UsageError(
            UsageErrorLine(Shown(arg) + ": " + std::string(kByteTakes)));
      }
      result.conversion.attributes = byte;
      screen_option = "--attributes";
    } else if (arg == "--tap") {
      result.conversion.tap = true;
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
      result.conversion.tap = true;
      result.conversion.tap_name = std::move(name);
      screen_option = "--tap-name";
    } else if (arg == "--to-png") {
      to_png = true;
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
      return UsageError(UsageErrorLine(
          "--to-png cannot go with " + screen_option +
          ": it takes screen FILEs and writes only their pictures"));
    }
    if (result.files.empty()) {
      return UsageError(UsageErrorLine(
          "--to-png needs FILE...: the screen files to turn into pictures"));
    }
    result.action = Action::kToPng;
    return result;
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
      return RunToPng(arguments.files, out, err, arguments.quiet);
    case Action::kConvert:
      return ConvertOnStreams(arguments.files,
                              BitmapToScreen(arguments.conversion),
                              arguments.quiet, out, err);
  }
  return StatusAfterOutput(out, err, kExitConverted);
}

}  // namespace morvane::app
