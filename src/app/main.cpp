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

int RunCommandLineFromMain(int argc, char** argv) {
  morvane::platform::InstallSignalHandlers();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return morvane::app::RunCommandLine(args, std::cout, std::cerr);
  } catch (const morvane::platform::ExitRequested& exit) {
    return exit.exit_status();
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "morvane: Out of memory\n";
    return morvane::app::kExitNotAllConverted;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return RunCommandLineFromMain(argc, argv);
  try {
    return morvane::app::RunInteractive();
  } catch (const std::bad_alloc&) {
    // The interactive program reports exhausted memory itself; this is the
    // last resort should it escape.
    morvane::platform::WriteStandardOutput(
        morvane::text::FatalReport(0, "Out of memory"));
    return morvane::text::kFatalExitStatus;
  }
}
