#include "app/conversion_pipeline.hpp"

#include "platform/new_file.hpp"
#include "platform/record_file.hpp"

namespace morvane::app {
namespace {

// What was read of a source: its length and at most the rule's bytes.
struct SourceBytes {
  std::uint64_t length = 0;
  std::vector<std::uint8_t> bytes;
};

// The source is opened for reading only and read only when its length
// could be accepted; a failure stays pending in `io`.
SourceBytes ReadSource(const ChosenFile& source, const SourceRule& rule,
                       text::IoStatus& io) {
  SourceBytes read;
  platform::RecordFile file(io);
  file.AssignFileName(source.Path());
  file.OpenRecordFile(1);
  // While an error is pending the count is 0, so a failed open rejects.
  read.length = static_cast<std::uint64_t>(file.RecordCount());
  if (rule.LengthCanBeAccepted(read.length)) {
    read.bytes.resize(rule.MostBytesRead());
    read.bytes.resize(file.ReadWhole(read.bytes));
  }
  file.CloseRecordFile();
  return read;
}

}  // namespace

ConversionOutcome ConvertSource(const ChosenFile& source,
                                const SourceRule& rule, text::IoStatus& io,
                                ConversionReport& report) {
  std::vector<Output> outputs = rule.Outputs(source);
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
