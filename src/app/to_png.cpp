/*
 * Converts screen files to pictures by giving the shared batch loop a rule for each source.
 */
#include "app/to_png.hpp"

#include "app/stream_report.hpp"
#include "convert/conversions_of_run.hpp"

namespace morvane::app {

int RunToPng(std::span<const std::string> files, std::ostream& out,
             std::ostream& err, bool quiet, spectrum::Zx0Version zx0_version,
             std::span<BatchWatch* const> watches, std::size_t jobs) {
  const convert::ConversionsOfRun conversions =
      convert::ConversionsOfRun::ScreenFilesToPictures(zx0_version);
  return ConvertOnStreams(
      files,
      [&](const convert::SourceFile& file) -> const convert::SourceRule& {
        // With several jobs the worker threads call this too; conversions is const and lives until
        // the batch returns.
        return conversions.For(file).rule;
      },
      quiet, out, err, watches, jobs);
}

}  // namespace morvane::app
