#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/escaped_exception.hpp"
#include "app/interactive.hpp"
#include "platform/allocation_failure.hpp"
#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"

namespace {

int RunCommandLineFromMain(const morvane::app::ProgramArguments& arguments) {
  morvane::platform::InstallSignalHandlers();
  try {
    return morvane::platform::ExitStatusAfterSignals(
        morvane::app::RunCommandLine(arguments, std::cout, std::cerr));
  } catch (const morvane::platform::ExitRequested& exit) {
    return exit.exit_status();
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "morvane: Out of memory\n";
    return morvane::app::kExitNotAllConverted;
  } catch (...) {
    // An exception that is not the program's own; the unwinding has removed
    // the temporary file of the conversion it came out of.
    std::cout.flush();
    return morvane::app::ReportEscapedException();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: a file on a closed standard descriptor
  // would receive the program's output.
  morvane::platform::OpenClosedStandardDescriptors();
  morvane::platform::NoteAllocationFailures();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Options without a FILE are in force for every conversion of the
    // interactive program; everything else is the command line's.
    const morvane::app::ProgramArguments parsed =
        morvane::app::ParseArguments(args);
    if (parsed.action == morvane::app::ProgramArguments::Action::kInteractive) {
      return morvane::app::RunInteractive(parsed.conversion);
    }
    return RunCommandLineFromMain(parsed);
  } catch (const morvane::platform::ExitRequested& exit) {
    return exit.exit_status();
  } catch (...) {
    // Both modes report what reaches their top themselves; this is the last
    // resort for what comes before or after them.
    return morvane::app::ReportEscapedException();
  }
}
