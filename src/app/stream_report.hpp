#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/batch_watch.hpp"
#include "convert/conversion_pipeline.hpp"
#include "convert/source_file.hpp"

namespace morvane::app {

// Exit statuses of the command line.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitNotAllConverted = 1;
inline constexpr int kExitUsage = 2;

// Writes "morvane: PATH: MESSAGE" on `err`, the path made safe to show, after
// flushing `out` so that the lines keep their order on one terminal.
void ReportProblem(std::ostream& out, std::ostream& err, std::string_view path,
                   std::string_view message);

// Flushes `out` and gives `status`, or kExitNotAllConverted with a line on
// `err` when anything written to `out` was lost: output that never arrived is
// a failure like any other. Throws platform::ExitRequested when an exit
// signal has been received by then, whenever it came.
int StatusAfterOutput(std::ostream& out, std::ostream& err, int status);

// A conversion's report as lines on standard output, and its problems as
// "morvane: PATH: MESSAGE" on standard error. The "File : " line shows the
// path as it was given, the "Saving : " lines the paths of the new files.
// When quiet, only problems are told, and a rejected file's "File : " line
// with its rejection.
class StreamReport final : public convert::ConversionReport {
 public:
  StreamReport(const convert::SourceFile& file, bool quiet, std::ostream& out,
               std::ostream& err)
      : file_(file), quiet_(quiet), out_(out), err_(err) {}

  void Started() override;
  void Rejected(const convert::Rejection& rejection) override;
  void Converting() override;
  void Saving(std::span<const convert::Output> outputs) override;
  void Completed() override;

 private:
  const convert::SourceFile& file_;
  bool quiet_;
  std::ostream& out_;
  std::ostream& err_;
};

// Converts each of `paths` by `rule` on its own, reporting on the streams, all
// in one run; a file that is rejected, refused or fails gets its lines and
// the others go on. Each of `watches` is told of the batch as it goes, once
// standard output has been flushed at its end. Gives kExitConverted when
// every file was converted and the output arrived, kExitNotAllConverted
// otherwise. With `jobs` above 1, that many threads read and convert the
// files ahead of their writing, and every line, file and status is still
// the one-thread run's.
int ConvertOnStreams(std::span<const std::string> paths,
                     const convert::SourceRule& rule, bool quiet,
                     std::ostream& out, std::ostream& err,
                     std::span<BatchWatch* const> watches = {},
                     std::size_t jobs = 1);
// The same with each path's rule chosen by `rule_for`.
using RuleForSource =
    std::function<const convert::SourceRule&(const convert::SourceFile&)>;
int ConvertOnStreams(std::span<const std::string> paths,
                     const RuleForSource& rule_for, bool quiet,
                     std::ostream& out, std::ostream& err,
                     std::span<BatchWatch* const> watches = {},
                     std::size_t jobs = 1);

}  // namespace morvane::app
