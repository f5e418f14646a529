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
#include "text/console.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

int ReportFatal(std::uint32_t address, const std::string& message,
                const std::string& path, int colours) {
  platform::WriteStandardOutput(
      ReportInProgramColours(text::FatalReport(address, message), colours));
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
    terminal.emplace(options.terminal_colours);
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
    return ReportFatal(error.address(), error.message(), error.path(),
                       terminal->Colours());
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
  platform::WriteStandardOutput(
      FarewellText(terminal->Colours(), terminal->Utf8()));
  return 0;
}

}  // namespace morvane::app
