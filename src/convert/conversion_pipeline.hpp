#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "convert/source_file.hpp"
#include "platform/file_peek.hpp"
#include "platform/same_file.hpp"
#include "text/io_status.hpp"

namespace morvane::convert {

// The texts every report of a conversion shows, in the message window and on
// standard output alike.
inline constexpr std::string_view kFileLabel = "File : ";
inline constexpr std::string_view kSavingLabel = "Saving : ";
inline constexpr std::string_view kConvertingText = "Converting";
inline constexpr std::string_view kCompletedText = "Succesfully completed.";
inline constexpr std::string_view kRejectedText =
    "The source file is not 256x192 monochrome.";
// Why a directory given as a source gets no outputs.
inline constexpr std::string_view kIsADirectory = "is a directory";

// One file a conversion makes beside its source.
struct Output {
  // Takes the place of the source's extension: ".scr" makes "d/LOGO.scr" of
  // "d/LOGO.BMP".
  std::string extension;
  // What the reports call it: "screen file", "tape file".
  std::string_view what;
  std::vector<std::uint8_t> bytes;
  // Whether the reports give its size, "LOGO.scr.zx0 (2,431 bytes)": for a
  // file whose size depends on what it holds.
  bool tells_size = false;
};

// What the "Saving : " lines put after an output's name: its size, " (2,431
// bytes)", for an output that tells it; nothing otherwise.
std::string SizeNote(const Output& output);

// A source that fails the size test or the header check: told as
// kRejectedText with its number of whole 6206-byte records under it.
struct FailedSourceCheck {
  std::int64_t record_count = 0;
};

// Any other reason for a source to get no outputs.
struct Refusal {
  // A line that reads after "PATH: ".
  std::string reason;
  // What the reason sums up, one line each, when there is more to tell: the
  // cells of a picture that break the Spectrum's rules.
  std::vector<std::string> details = {};
};

// Why a source gets no outputs.
using Rejection = std::variant<FailedSourceCheck, Refusal>;

// How many of a rejection's details a report shows before "and N more".
inline constexpr std::size_t kDetailsShown = 20;

// How much of a source is read: at most `most_bytes`, and nothing when
// `length_accepted` says the length alone rejects it.
struct SourceReading {
  std::size_t most_bytes = 0;
  bool (*length_accepted)(std::uint64_t length) = nullptr;
};

// How one kind of conversion reads its sources and what it makes of them;
// the pipeline does everything else.
class SourceRule {
 public:
  virtual ~SourceRule() = default;

  // The files `source` will get, in the order they are reported, with their
  // names and no bytes yet: known before the source is read.
  virtual std::vector<Output> Outputs(const SourceFile& source) const = 0;
  // How much of `source` is read.
  virtual SourceReading Reading(const SourceFile& source) const = 0;
  // Fills each output's bytes from the source: `length` bytes long, of which
  // `bytes` were read (none when its length cannot be accepted). What is no
  // regular file (a FIFO, a device, a socket) has no length and is never
  // opened: it comes with length 0. A source that is rejected gets its
  // rejection instead.
  virtual std::optional<Rejection> Make(const SourceFile& source,
                                        std::uint64_t length,
                                        std::span<const std::uint8_t> bytes,
                                        std::span<Output> outputs) const = 0;
  // Whether the reports tell that the source is being converted, between
  // reading it and saving.
  virtual bool TellsConverting() const { return true; }
  // The rejection of a source that is no regular file, never opened, in
  // words of its own; without one (the default) it is made as a source of
  // length 0.
  virtual std::optional<Rejection> NotARegularFile(platform::FileForm) const {
    return std::nullopt;
  }
};

// What a file that is no regular file is, in words: "a named pipe (FIFO)".
std::string WhatFileIs(platform::FileForm form);

// How one conversion tells its stages: in the message window, or as lines on
// standard output and error.
class ConversionReport {
 public:
  virtual ~ConversionReport() = default;
  virtual void Started() = 0;
  // The source gets no outputs; always after Started.
  virtual void Rejected(const Rejection& rejection) = 0;
  virtual void Converting() = 0;
  // Before the new files are written.
  virtual void Saving(std::span<const Output> outputs) = 0;
  // Every new file of the source is in place.
  virtual void Completed() = 0;
};

enum class ConversionOutcome { kConverted, kRejected };

// What one run (a command line, or the files chosen with one Enter in the
// list) has written so far, so that no source of the run replaces what
// another source of it wrote: two sources that give one output name (a.BMP
// and a.bmp, both a.scr) would otherwise leave only the last one's files.
class ConversionRun {
 public:
  // The path of the source of the run that wrote the file `written`, when it
  // was another file than `source`.
  const std::string* WrittenFromAnother(
      const platform::FileId& written,
      const std::optional<platform::FileId>& source) const;
  // The file `written` took the place of `replaced` for `source`.
  void Wrote(const platform::FileId& written,
             const std::optional<platform::FileId>& replaced,
             const std::optional<platform::FileId>& source,
             const std::string& source_path);

 private:
  struct Writer {
    std::optional<platform::FileId> source;
    std::string path;
  };
  std::unordered_map<platform::FileId, Writer> written_;
};

// Reads `source` by `rule`, makes its outputs and writes them together
// beside it. A source that one of its outputs would replace (under its own
// name, or reached through a link), or whose output another source of `run`
// wrote, is refused before anything is read. The
// outputs go each through a temporary file, all written and flushed before
// the first replaces an old file, so a failure leaves every old file as it
// was. A failed file operation throws text::FatalError through CheckIo on
// `io`, with the new files given up.
ConversionOutcome ConvertSource(const SourceFile& source,
                                const SourceRule& rule, ConversionRun& run,
                                text::IoStatus& io, ConversionReport& report);

// A source read and made into its outputs' bytes (or its rejection, or the
// failure that stopped it) with nothing written and nothing shared touched:
// what a worker thread does for a batch, ahead of the files' writing.
struct PreparedSource {
  std::vector<Output> outputs;
  // The source as it was examined before it was read, and whether it was
  // still so after: a file replaced meanwhile is read again.
  std::optional<platform::FileIdentity> seen;
  bool settled = false;
  std::optional<Rejection> rejection;
  // What was thrown while it was read or made: a text::FatalError, a
  // std::bad_alloc, ...
  std::exception_ptr failure;
};
PreparedSource PrepareSource(const SourceFile& source,
                             const SourceRule& rule) noexcept;

// The rest of ConvertSource, in the batch's order: with `prepared`, its
// outputs are taken as they were made, unless the source has changed since
// or ran out of memory (then, as without it, the source is read and made
// here), so that every report and every file is what ConvertSource would
// have given at this point of the run; a failure of the preparing is thrown
// where ConvertSource would have thrown it.
ConversionOutcome CommitSource(const SourceFile& source, const SourceRule& rule,
                               std::optional<PreparedSource> prepared,
                               ConversionRun& run, text::IoStatus& io,
                               ConversionReport& report);

}  // namespace morvane::convert
