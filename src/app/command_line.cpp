/*
 * Runs the action the parsed arguments name and returns the exit status. The watches of a batch
 * are gathered first and handed to the two converting actions, which return their own status;
 * usage errors return at once, and help and version text goes on to a last check of the output.
 */
#include "app/command_line.hpp"

#include <chrono>
#include <optional>
#include <vector>

#include "app/batch_summary.hpp"
#include "app/progress_line.hpp"
#include "app/to_png.hpp"
#include "convert/conversions_of_run.hpp"
#include "options/option_parser.hpp"
#include "options/option_table.hpp"
#include "platform/processors.hpp"

#ifndef MORVANE_VERSION
// Has to be a string literal, as the version line joins it to its neighbours at compile time.
#define MORVANE_VERSION "unknown"
#endif

namespace morvane::app {

using Action = ProgramArguments::Action;

namespace {

std::size_t JobsOf(const ProgramArguments& arguments) {
  // A jobs value of 0 stands for as many as there are processors available.
  return static_cast<std::size_t>(
      arguments.jobs != 0 ? arguments.jobs : platform::ProcessorsAvailable());
}

}  // namespace

ProgramArguments ParseArguments(std::span<const std::string> args) {
  return options::ParseOptions(options::MorvaneOptions(), args);
}

int RunCommandLine(const ProgramArguments& arguments, std::ostream& out,
                   std::ostream& err) {
  BatchSummary summary(err);
  // Plain pointers to the locals here, which outlive the runs they are handed to.
  std::vector<BatchWatch*> watches;
  if (arguments.summary) watches.push_back(&summary);
  std::optional<ProgressLine> progress;
  if ((arguments.action == Action::kConvert ||
       arguments.action == Action::kToPng) &&
      ShowsProgress(arguments.progress, arguments.quiet,
                    platform::DescribeErrorTerminal())) {
    // Built in place, as a watch cannot be copied.
    progress.emplace(err, platform::ErrorTerminalColumns,
                     std::chrono::steady_clock::now);
    watches.push_back(&*progress);
  }
  switch (arguments.action) {
    case Action::kUsageError:
      err << arguments.usage_error;
      return kExitUsage;
    case Action::kInteractive:
      // The interactive program is main's to start; here a FILE is needed.
      err << options::UsageErrorWithHint("no FILE to convert");
      return kExitUsage;
    case Action::kHelp:
      out << options::UsageText();
      break;
    case Action::kVersion:
      out << "morvane " MORVANE_VERSION "\n";
      break;
    case Action::kToPng:
      return RunToPng(
          arguments.files, out, err, arguments.quiet,
          arguments.conversion.zx0.value_or(spectrum::Zx0Version::kV2), watches,
          JobsOf(arguments));
    case Action::kConvert: {
      // Kept outside the lambda, which captures it by reference and returns a reference to a rule
      // for each file.
      const convert::ConversionsOfRun conversions(arguments.conversion);
      return ConvertOnStreams(
          arguments.files,
          [&](const convert::SourceFile& file) -> const convert::SourceRule& {
            return conversions.For(file).rule;
          },
          arguments.quiet, out, err, watches, JobsOf(arguments));
    }
  }
  return StatusAfterOutput(out, err, kExitConverted);
}

}  // namespace morvane::app
