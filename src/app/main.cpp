#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/interactive.hpp"
#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"
#include "text/io_status.hpp"

namespace {

int RunCommandLineFromMain(const std::vector<std::string>& args) {
  morvane::platform::InstallSignalHandlers();
  try {
    return morvane::app::RunCommandLine(args, std::cout, std::cerr);
  } catch (const morvane::platform::ExitRequested& exit) {
    return exit.exit_status();
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "morvane: Out of memory\n";
    return morvane::app::kExitNotAllConverted;
  }
}

int RunInteractiveFromMain(const morvane::app::ConversionOptions& options) {
  try {
    return morvane::app::RunInteractive(options);
  } catch (const std::bad_alloc&) {
    // The interactive program reports exhausted memory itself; this is the
    // last resort should it escape.
    morvane::platform::WriteStandardOutput(
        morvane::text::FatalReport(0, "Out of memory"));
    return morvane::text::kFatalExitStatus;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: a file on a closed standard descriptor
  // would receive the program's output.
  morvane::platform::OpenClosedStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Options without a FILE are in force for every conversion of the
  // interactive program; everything else is the command line's.
  const morvane::app::ProgramArguments parsed =
      morvane::app::ParseArguments(args);
  if (parsed.action == morvane::app::ProgramArguments::Action::kInteractive) {
    return RunInteractiveFromMain(parsed.conversion);
  }
  return RunCommandLineFromMain(args);
}
