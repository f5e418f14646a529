#include "convert/conversion_pipeline.hpp"

#include <exception>
#include <new>

#include "platform/file_peek.hpp"
#include "platform/new_file.hpp"
#include "text/display_text.hpp"

namespace morvane::convert {
namespace {

// What was read of a source: its length and at most the rule's bytes.
struct SourceBytes {
  std::uint64_t length = 0;
  std::vector<std::uint8_t> bytes;
  platform::FileForm form = platform::FileForm::kRegular;
};

// The source is looked at as the preview looks at it: examined first, and
// only a regular file is opened, for reading only, and read only when its
// length could be accepted, so that a FIFO, a device or a socket can neither
// hang nor fail the run; a directory is never opened either. A failure
// stays pending in `io`.
SourceBytes ReadSource(const SourceFile& source, const SourceRule& rule,
                       text::IoStatus& io) {
  const SourceReading reading = rule.Reading(source);
  platform::FilePeek peek = platform::PeekFile(
      source.Path(), reading.most_bytes, reading.length_accepted);
  if (peek.error != 0) {
    io.FailFromErrno(peek.error, source.Path());
    return {};
  }
  if (peek.form != platform::FileForm::kRegular) return {0, {}, peek.form};
  return {peek.identity.size, std::move(peek.bytes), peek.form};
}

// Why a source is refused before it is read, or nothing: a new file that
// would be the source itself (under its own name, or through a link) would
// destroy it, and one that another source of the run wrote would lose that
// source's result. `existing` gets the files the outputs would replace.
std::optional<Rejection> RefusalOf(
    const SourceFile& source, const std::optional<platform::FileId>& id,
    std::span<const Output> outputs, const ConversionRun& run,
    std::vector<std::optional<platform::FileId>>& replaced) {
  for (const Output& output : outputs) {
    const std::string path = source.Beside(output.extension);
    const std::optional<platform::FileId> existing =
        platform::ExamineFileId(path);
    replaced.push_back(existing);
    const std::string its = "refused: its " + std::string(output.what);
    if (path == source.Path() || (existing && existing == id)) {
      return Refusal{its + " would be the file itself"};
    }
    if (!existing) continue;
    if (const std::string* other = run.WrittenFromAnother(*existing, id)) {
      return Refusal{its + " was already written from " + *other};
    }
  }
  return std::nullopt;
}

// Reads the source and fills its outputs' bytes, or gives why it gets
// none. A failed read throws text::FatalError through CheckIo on `io`.
std::optional<Rejection> MakeOutputs(const SourceFile& source,
                                     const SourceRule& rule, text::IoStatus& io,
                                     std::span<Output> outputs) {
  const SourceBytes read = ReadSource(source, rule, io);
  text::CheckIo(io);
  if (read.form == platform::FileForm::kDirectory) {
    // Said as the system says it, in every mode: no rule reads one.
    return Refusal{std::string(kIsADirectory)};
  }
  if (read.form != platform::FileForm::kRegular) {
    if (std::optional<Rejection> rejection = rule.NotARegularFile(read.form)) {
      return rejection;
    }
  }
  return rule.Make(source, read.length, read.bytes, outputs);
}

bool RanOutOfMemory(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string WhatFileIs(platform::FileForm form) {
  using platform::FileForm;
  switch (form) {
    case FileForm::kFifo:
      return "a named pipe (FIFO)";
    case FileForm::kDevice:
      return "a device";
    case FileForm::kSocket:
      return "a socket";
    case FileForm::kRegular:
      return "a regular file";
    case FileForm::kDirectory:
      return "a directory";
    case FileForm::kMissing:
    case FileForm::kOther:
      break;
  }
  return "something else";
}

std::string SizeNote(const Output& output) {
  if (!output.tells_size) return {};
  const std::size_t size = output.bytes.size();
  return " (" + text::GroupedNumber(size) + (size == 1 ? " byte)" : " bytes)");
}

const std::string* ConversionRun::WrittenFromAnother(
    const platform::FileId& written,
    const std::optional<platform::FileId>& source) const {
  const auto found = written_.find(written);
  if (found == written_.end()) return nullptr;
  // The same file given twice makes the same files again.
  if (source && found->second.source == source) return nullptr;
  return &found->second.path;
}

void ConversionRun::Wrote(const platform::FileId& written,
                          const std::optional<platform::FileId>& replaced,
                          const std::optional<platform::FileId>& source,
                          const std::string& source_path) {
  // The file replaced is gone, and its number may be given to another.
  if (replaced) written_.erase(*replaced);
  written_.insert_or_assign(written, Writer{source, source_path});
}

ConversionOutcome ConvertSource(const SourceFile& source,
                                const SourceRule& rule, ConversionRun& run,
                                text::IoStatus& io, ConversionReport& report) {
  return CommitSource(source, rule, std::nullopt, run, io, report);
}

PreparedSource PrepareSource(const SourceFile& source,
                             const SourceRule& rule) noexcept {
  PreparedSource prepared;
  try {
    prepared.outputs = rule.Outputs(source);
    prepared.seen = platform::ExamineFile(source.Path());
    text::IoStatus io;
    prepared.rejection = MakeOutputs(source, rule, io, prepared.outputs);
    // Replaced while it was read: what was made may be of neither file.
    prepared.settled = platform::ExamineFile(source.Path()) == prepared.seen;
  } catch (...) {
    prepared.failure = std::current_exception();
  }
  return prepared;
}

ConversionOutcome CommitSource(const SourceFile& source, const SourceRule& rule,
                               std::optional<PreparedSource> prepared,
                               ConversionRun& run, text::IoStatus& io,
                               ConversionReport& report) {
  // What was made of a source that has changed since (an earlier source of
  // the run wrote it, say) is not what a serial run would make of it now;
  // one that ran out of memory may only have met the others' pictures.
  if (prepared && (!prepared->settled ||
                   platform::ExamineFile(source.Path()) != prepared->seen ||
                   RanOutOfMemory(prepared->failure))) {
    prepared.reset();
  }
  std::vector<Output> outputs =
      prepared ? std::move(prepared->outputs) : rule.Outputs(source);
  const std::optional<platform::FileId> id =
      platform::ExamineFileId(source.Path());
  // Every source gets its "File : " line, a refused one too.
  report.Started();
  std::vector<std::optional<platform::FileId>> replaced;
  if (const std::optional<Rejection> refusal =
          RefusalOf(source, id, outputs, run, replaced)) {
    report.Rejected(*refusal);
    return ConversionOutcome::kRejected;
  }

  std::optional<Rejection> rejection;
  if (!prepared) {
    rejection = MakeOutputs(source, rule, io, outputs);
  } else if (prepared->failure) {
    std::rethrow_exception(prepared->failure);
  } else {
    rejection = std::move(prepared->rejection);
  }
  if (rejection) {
    report.Rejected(*rejection);
    return ConversionOutcome::kRejected;
  }

  // Every new file is created before anything is written, so a file that
  // cannot be made costs no work and leaves every old one as it was.
  std::vector<platform::NewFile> files;
  files.reserve(outputs.size());
  for (const Output& output : outputs) {
    files.emplace_back(io).Create(source.Beside(output.extension));
  }
  text::CheckIo(io);
  if (rule.TellsConverting()) report.Converting();
  report.Saving(outputs);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    files[i].Write(outputs[i].bytes);
  }
  platform::PutInPlaceTogether(files, io);
  text::CheckIo(io);
  for (std::size_t i = 0; i < files.size(); ++i) {
    run.Wrote(files[i].Id(), replaced[i], id, source.Path());
  }
  report.Completed();
  return ConversionOutcome::kConverted;
}

}  // namespace morvane::convert
