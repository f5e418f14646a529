#include "app/file_conversion.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/signals.hpp"
#include "spectrum/tape_image.hpp"
#include "text/display_text.hpp"
#include "text/pc_colours.hpp"
#include "ui/key_codes.hpp"

namespace morvane::app {
namespace {

using spectrum::BuildTapeImage;
using spectrum::ConvertScreen;
using spectrum::kDisplayFileSize;
using spectrum::kFullScreenSize;
using spectrum::kLongestAcceptedSource;
using spectrum::kPlainAttribute;
using spectrum::kSourceImageSize;
using spectrum::PrepareSource;
using spectrum::ScreenImage;
using spectrum::SourceCheck;
using spectrum::SourceImage;
using spectrum::TapeNameFor;

// One file written beside the source.
struct NewFile {
  std::string_view extension;
  std::span<const std::uint8_t> contents;
  std::unique_ptr<platform::RecordFile> file;
};

// The message window's report.
class WindowReport final : public ConversionReport {
 public:
  WindowReport(text::Console& console, std::size_t screen_rows,
               const ChosenFile& file)
      : console_(console), screen_rows_(screen_rows), file_(file) {}

  void Started() override {
    const int bottom = static_cast<int>(screen_rows_);
    console_.SetTextWindow(1, bottom - 4, 80, bottom);
    console_.ClearWindow();
    WriteNameLine(kFileLabel, file_.Name(), file_.Ext());
  }
  void Rejected(std::int64_t record_count) override {
    console_.SetForeground(text::kLightRed);
    WriteLine(kRejectedText);
    console_.SetForeground(text::kLightGrey);
    console_.WriteNumber(record_count);
    console_.WriteLineEnd();
    text::CheckIo(console_.Io());
    WriteLine("Press any key.");
    ui::WaitKey(console_);
  }
  void Converting() override { WriteLine(kConvertingText); }
  void Saving(std::string_view extension) override {
    WriteNameLine(kSavingLabel, file_.Name(), extension);
  }
  void Completed() override { WriteLine(kCompletedText); }

 private:
  void WriteLine(std::string_view text) {
    console_.WriteText(text);
    console_.WriteLineEnd();
    text::CheckIo(console_.Io());
  }
  // Names come from the file system: shown so that no byte of them can act
  // on the console.
  void WriteNameLine(std::string_view label, std::string_view name,
                     std::string_view ext) {
    console_.WriteText(label);
    console_.WriteText(text::ShowableText(name));
    console_.WriteText(text::ShowableText(ext));
    console_.WriteLineEnd();
    text::CheckIo(console_.Io());
  }

  text::Console& console_;
  std::size_t screen_rows_;
  const ChosenFile& file_;
};

}  // namespace

SourceCheck ReadSourceFile(platform::RecordFile& source, SourceImage& image) {
  source.OpenRecordFile(kSourceImageSize);
  // While an error is pending the count is 0, so a failed open rejects.
  const std::int64_t record_count = source.RecordCount();
  SourceCheck check;
  if (record_count == 1) {
    // Header offsets may point past byte 6206, so everything an accepted
    // source can hold is read.
    std::array<std::uint8_t, kLongestAcceptedSource> bytes;
    const std::size_t read = source.ReadWhole(bytes);
    // Judged by the bytes actually read: a file that shrank since its
    // length was taken is rejected with the count of what it holds.
    check = PrepareSource(std::span(bytes).first(read), image);
  } else {
    check.record_count = record_count;
  }
  source.CloseRecordFile();
  return check;
}

bool ConvertFile(const ChosenFile& file, const ConversionOptions& options,
                 text::IoStatus& io, ConversionReport& report) {
  report.Started();

  SourceImage source_image;
  {
    platform::RecordFile source(io);
    source.AssignFileName(file.Path());
    const SourceCheck check = ReadSourceFile(source, source_image);
    text::CheckIo(io);
    if (!check.Accepted()) {
      report.Rejected(check.record_count);
      return false;
    }
  }

  // The screen with its attributes; the .scr takes its first 6144 bytes
  // unless attributes were asked for, the tape always takes all of it.
  std::array<std::uint8_t, kFullScreenSize> full_screen;
  ScreenImage screen_image;
  ConvertScreen(source_image, screen_image);
  std::copy(screen_image.begin(), screen_image.end(), full_screen.begin());
  std::fill(full_screen.begin() + kDisplayFileSize, full_screen.end(),
            options.attributes.value_or(kPlainAttribute));
  std::vector<NewFile> new_files;
  new_files.push_back(
      {kScreenExtension,
       std::span(full_screen)
           .first(options.attributes ? kFullScreenSize : kDisplayFileSize),
       nullptr});
  std::vector<std::uint8_t> tape;
  if (options.tap) {
    tape = BuildTapeImage(
        options.tap_name.empty() ? TapeNameFor(file.Name()) : options.tap_name,
        full_screen);
    new_files.push_back({kTapeExtension, tape, nullptr});
  }

  // Each new file goes to a temporary file that replaces the old one only
  // when it is complete, so a failure anywhere leaves the old one as it was;
  // all are created before the first is put in place.
  for (NewFile& new_file : new_files) {
    new_file.file = std::make_unique<platform::RecordFile>(io);
    new_file.file->AssignFileName(file.Beside(new_file.extension));
    new_file.file->CreateRecordFile(new_file.contents.size());
  }
  text::CheckIo(io);
  report.Converting();

  for (NewFile& new_file : new_files) {
    report.Saving(new_file.extension);
    new_file.file->WriteRecord(new_file.contents);
    text::CheckIo(io);
  }
  // Put in place only once all are written, so that a write that fails
  // (a full disk) leaves every old file as it was.
  for (NewFile& new_file : new_files) new_file.file->CloseRecordFile();
  text::CheckIo(io);
  report.Completed();
  return true;
}

void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const ChosenFile& file,
                       const ConversionOptions& options) {
  // Marked files are converted one after another with no key wait between
  // them, where signals are otherwise noticed: an exit signal ends the
  // program before the next file, and Ctrl+Z suspends it here (presenting
  // the screen takes the suspend).
  platform::ThrowIfExitRequested();
  if (platform::SuspendPending()) console.Present();

  WindowReport report(console, screen_rows, file);
  try {
    ConvertFile(file, options, console.Io(), report);
  } catch (const text::FatalError& error) {
    // A file chosen in the list is opened by its name alone; the report
    // names it whole, so the user can tell which file failed.
    throw text::FatalError(error.code(), error.message(),
                           file.Reported(error.path()), error.address());
  }
}

}  // namespace morvane::app
