#include "app/stream_report.hpp"

#include <algorithm>
#include <new>
#include <optional>

#include "convert/ordered_pool.hpp"
#include "platform/signals.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

// Names from the command line or the file system are printed so that none of
// their bytes can act on a terminal.
std::string Shown(std::string_view path) { return text::ShowableText(path); }

// True when converted; every other outcome has been reported. With
// `prepared`, the source was read and made by a worker.
bool ConvertOne(const std::string& path, const RuleForSource& rule_for,
                std::optional<convert::PreparedSource> prepared,
                convert::ConversionRun& run, bool quiet, std::ostream& out,
                std::ostream& err) {
  const convert::SourceFile file(path);
  const convert::SourceRule& rule = rule_for(file);
  text::IoStatus io;
  StreamReport report(file, quiet, out, err);
  try {
    return convert::CommitSource(file, rule, std::move(prepared), run, io,
                                 report) ==
           convert::ConversionOutcome::kConverted;
  } catch (const text::FatalError& error) {
    ReportProblem(out, err, error.path().empty() ? path : error.path(),
                  error.message());
    return false;
  } catch (const std::bad_alloc&) {
    // What this file needed is freed on the way here, so the next one may
    // well fit: one picture too big for the memory is a failed file.
    ReportProblem(out, err, path, "out of memory");
    return false;
  }
}

// What a worker does with one source: everything but its writing, which
// waits for its turn.
convert::PreparedSource Prepare(const std::string& path,
                                const RuleForSource& rule_for) noexcept {
  try {
    const convert::SourceFile file(path);
    return convert::PrepareSource(file, rule_for(file));
  } catch (...) {
    convert::PreparedSource failed;
    failed.failure = std::current_exception();
    return failed;
  }
}

}  // namespace

void ReportProblem(std::ostream& out, std::ostream& err, std::string_view path,
                   std::string_view message) {
  // Keep the order of the lines when both streams go to one terminal.
  out.flush();
  err << "morvane: " << Shown(path) << ": " << message << '\n';
  err.flush();
}

int StatusAfterOutput(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  // An exit signal ends the run with its status, also one that came after
  // the last file's check: during its renames, its directory's flush or this
  // flush (SIGPIPE, the reader of the output gone).
  platform::ThrowIfExitRequested();
  if (out) return status;
  err << "morvane: standard output: write error\n";
  return kExitNotAllConverted;
}

void StreamReport::Started() {
  if (!quiet_) out_ << convert::kFileLabel << Shown(file_.Path()) << '\n';
}

void StreamReport::Rejected(const convert::Rejection& rejection) {
  if (const auto* refusal = std::get_if<convert::Refusal>(&rejection)) {
    ReportProblem(out_, err_, file_.Path(), refusal->reason);
    // Each detail on its own line under it, the first kDetailsShown of them.
    const std::size_t shown =
        std::min(refusal->details.size(), convert::kDetailsShown);
    for (std::size_t i = 0; i < shown; ++i) {
      err_ << "  " << Shown(refusal->details[i]) << '\n';
    }
    if (refusal->details.size() > shown) {
      err_ << "  and " << refusal->details.size() - shown << " more\n";
    }
    err_.flush();
    return;
  }
  // Without its "File : " line a quiet run could not tell which file.
  if (quiet_) out_ << convert::kFileLabel << Shown(file_.Path()) << '\n';
  out_ << convert::kRejectedText << '\n'
       << std::get<convert::FailedSourceCheck>(rejection).record_count << '\n';
}

void StreamReport::Converting() {
  if (!quiet_) out_ << convert::kConvertingText << '\n';
}

void StreamReport::Saving(std::span<const convert::Output> outputs) {
  if (quiet_) return;
  for (const convert::Output& output : outputs) {
    out_ << convert::kSavingLabel << Shown(file_.Beside(output.extension))
         << convert::SizeNote(output) << '\n';
  }
}

void StreamReport::Completed() {
  if (!quiet_) out_ << convert::kCompletedText << '\n';
}

int ConvertOnStreams(std::span<const std::string> paths,
                     const convert::SourceRule& rule, bool quiet,
                     std::ostream& out, std::ostream& err,
                     std::span<BatchWatch* const> watches, std::size_t jobs) {
  return ConvertOnStreams(
      paths,
      [&rule](const convert::SourceFile&) -> const convert::SourceRule& {
        return rule;
      },
      quiet, out, err, watches, jobs);
}

int ConvertOnStreams(std::span<const std::string> paths,
                     const RuleForSource& rule_for, bool quiet,
                     std::ostream& out, std::ostream& err,
                     std::span<BatchWatch* const> watches, std::size_t jobs) {
  int status = kExitConverted;
  convert::ConversionRun run;
  // The workers read and make the sources ahead, at most one each; the
  // run's refusals, the reports and the writing stay here, in the sources'
  // order, so that all of it is as one thread would have done it.
  std::optional<convert::OrderedPool<convert::PreparedSource>> pool;
  const std::size_t workers = std::min(jobs, paths.size());
  if (workers > 1) {
    pool.emplace(paths.size(), workers,
                 [&](std::size_t i) { return Prepare(paths[i], rule_for); });
    if (!pool->Running()) pool.reset();
  }
  for (std::size_t done = 0; done < paths.size(); ++done) {
    platform::ThrowIfExitRequested();
    for (BatchWatch* watch : watches) {
      watch->Starting(paths[done], done, paths.size());
    }
    std::optional<convert::PreparedSource> prepared;
    if (pool) prepared = pool->Next();
    const bool converted = ConvertOne(
        paths[done], rule_for, std::move(prepared), run, quiet, out, err);
    if (!converted) status = kExitNotAllConverted;
    for (BatchWatch* watch : watches) watch->Finished(converted);
  }
  status = StatusAfterOutput(out, err, status);
  for (BatchWatch* watch : watches) watch->Ended();
  return status;
}

}  // namespace morvane::app
