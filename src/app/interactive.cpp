#include "app/interactive.hpp"

#include <optional>
#include <stdexcept>
#include <string>

#include "app/escaped_exception.hpp"
#include "app/program_driver.hpp"
#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"
#include "platform/terminal.hpp"
#include "preview/file_preview.hpp"
#include "preview/source_preview.hpp"
#include "selector/dir_list.hpp"
#include "text/ascii_fallback.hpp"
#include "text/console.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"
#include "text/pc_colours.hpp"
#include "text/utf8.hpp"

namespace morvane::app {
namespace {

// The farewell's colours on the normal screen: PC yellow (14) and light
// cyan (11) are ANSI's bright yellow and bright cyan, or yellow and cyan in
// bold on a terminal of eight colours.
struct FarewellColour {
  std::string_view bright;
  std::string_view bold;
};
constexpr FarewellColour kAnsiYellow = {"\x1B[93m", "\x1B[1;33m"};
constexpr FarewellColour kAnsiLightCyan = {"\x1B[96m", "\x1B[1;36m"};
constexpr std::string_view kAnsiReset = "\x1B[0m";

// Text for a character set that is not UTF-8: each letter with an accent as
// the letter alone (u, s, a for the farewell's u-ring, s-caron and a-acute),
// anything else that is not ASCII as its ASCII form.
std::string InAscii(std::string_view utf8) {
  std::string ascii;
  for (std::size_t i = 0; i < utf8.size();) {
    const text::DecodedChar decoded = text::DecodeUtf8(utf8, i);
    ascii += text::AsciiFallback(decoded.character);
    i += decoded.length;
  }
  return ascii;
}

// The farewell as the terminal the program ran on can show it, once that
// terminal is closed: in its colours only when its description has some.
void PrintFarewell(const platform::Terminal& terminal) {
  const int colours = terminal.Colours();
  const std::array<std::string, 3> lines = FarewellLines();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const FarewellColour& colour =
        kFarewellColours[i] == text::kLightCyan ? kAnsiLightCyan : kAnsiYellow;
    if (colours > 0) text += colours >= 16 ? colour.bright : colour.bold;
    text += terminal.Utf8() ? lines[i] : InAscii(lines[i]);
    if (colours > 0) text += kAnsiReset;
    text += '\n';
  }
  platform::WriteStandardOutput(text);
}

int ReportFatal(std::uint32_t address, const std::string& message,
                const std::string& path) {
  platform::WriteStandardOutput(text::FatalReport(address, message));
  std::string line = "morvane: ";
  // The path names a file from the file system; shown so that none of its
  // bytes can act on the terminal the program has just restored.
  if (!path.empty()) line += text::ShowableText(path) + ": ";
  line += message + "\n";
  platform::WriteStandardError(line);
  return text::kFatalExitStatus;
}

}  // namespace

int RunInteractive(const convert::ConversionOptions& options) {
  // The terminal installs the signal handlers first thing, before ncurses
  // could install its own.
  std::optional<platform::Terminal> terminal;
  try {
    terminal.emplace();
  } catch (const std::runtime_error& error) {
    // Standard input or output not a terminal, or a terminal type without
    // a terminfo entry.
    platform::WriteStandardError(std::string("morvane: ") + error.what() +
                                 "\n");
    return kExitNoTerminal;
  }
  // Every way out closes the terminal first, so that what is left for the
  // user lands on the normal screen, cleared on a terminal that has no
  // other.
  try {
    text::IoStatus io;
    text::Console console(terminal->ScreenMode(), *terminal, &*terminal, io);
    selector::SelectorState state;
    // The preview beside the list, in terminals wider than the layout.
    preview::ConversionPreviews entries(options,
                                        std::string(ListMask(options)));
    preview::FilePreview side(*terminal, entries);
    terminal->SetIdleHook([&side] { return side.Refresh(); });
    RunProgramDriver(console, state, options, &side);
    terminal->SetIdleHook({});
    terminal->Close();
  } catch (const text::FatalError& error) {
    terminal->Close();
    terminal->ClearLeftScreen();
    return ReportFatal(error.address(), error.message(), error.path());
  } catch (const platform::ExitRequested& exit) {
    terminal->Close();
    return exit.exit_status();
  } catch (...) {
    // Exhausted memory, or an exception that is not the program's own:
    // without this it would end the program with no report and no unwinding,
    // leaving the terminal raw and a temporary file behind.
    terminal->Close();
    terminal->ClearLeftScreen();
    return ReportEscapedException();
  }
  terminal->ClearLeftScreen();
  PrintFarewell(*terminal);
  return 0;
}

}  // namespace morvane::app
