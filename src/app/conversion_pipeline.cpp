#include "app/conversion_pipeline.hpp"

#include "platform/file_peek.hpp"
#include "platform/new_file.hpp"
#include "platform/same_file.hpp"

namespace morvane::app {
namespace {

// What was read of a source: its length and at most the rule's bytes.
struct SourceBytes {
  std::uint64_t length = 0;
  std::vector<std::uint8_t> bytes;
};

// The source is looked at as the preview looks at it: examined first, and
// only a regular file is opened, for reading only, and read only when its
// length could be accepted, so that a FIFO, a device or a socket can neither
// hang nor fail the run. A failure stays pending in `io`.
SourceBytes ReadSource(const ChosenFile& source, const SourceRule& rule,
                       text::IoStatus& io) {
  const SourceReading reading = rule.Reading();
  platform::FilePeek peek = platform::PeekFile(
      source.Path(), reading.most_bytes, reading.length_accepted);
  if (peek.error != 0) {
    io.FailFromErrno(peek.error, source.Path());
    return {};
  }
  if (peek.form == platform::FileForm::kDirectory) {
    io.Fail(text::kIoAccessDenied, source.Path());
    return {};
  }
  if (peek.form != platform::FileForm::kRegular) return {};
  return {peek.identity.size, std::move(peek.bytes)};
}

// A new file that would be the source itself, under its own name or through
// a link, would destroy it: the reason it is refused, or nothing.
std::optional<Rejection> RefusalOf(const ChosenFile& source,
                                   std::span<const Output> outputs) {
  for (const Output& output : outputs) {
    const std::string path = source.Beside(output.extension);
    if (path == source.Path() || platform::IsSameFile(source.Path(), path)) {
      return Rejection{std::nullopt, "refused: its " +
                                         std::string(output.what) +
                                         " would be the file itself"};
    }
  }
  return std::nullopt;
}

}  // namespace

ConversionOutcome ConvertSource(const ChosenFile& source,
                                const SourceRule& rule, text::IoStatus& io,
                                ConversionReport& report) {
  std::vector<Output> outputs = rule.Outputs(source);
  if (const std::optional<Rejection> refusal = RefusalOf(source, outputs)) {
    report.Rejected(*refusal);
    return ConversionOutcome::kRejected;
  }
  report.Started();

  const SourceBytes read = ReadSource(source, rule, io);
  text::CheckIo(io);
  if (const std::optional<Rejection> rejection =
          rule.Make(source, read.length, read.bytes, outputs)) {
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
  report.Completed();
  return ConversionOutcome::kConverted;
}

}  // namespace morvane::app
