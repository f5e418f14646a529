#include "app/file_conversion.hpp"

#include <array>

#include "platform/signals.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"
#include "text/pc_colours.hpp"
#include "ui/key_codes.hpp"

namespace morvane::app {
namespace {

void WriteLine(text::Console& console, std::string_view text) {
  console.WriteText(text);
  console.WriteLineEnd();
  text::CheckIo(console.Io());
}

// Names come from the file system: shown so that no byte of them can act on
// the console.
void WriteNameLine(text::Console& console, std::string_view label,
                   std::string_view name, std::string_view ext) {
  console.WriteText(label);
  console.WriteText(text::ShowableText(name));
  console.WriteText(text::ShowableText(ext));
  console.WriteLineEnd();
  text::CheckIo(console.Io());
}

}  // namespace

std::string SourcePath(const selector::ChosenFile& file) {
  return file.dir + file.name + file.ext;
}

std::string ScreenPath(const selector::ChosenFile& file) {
  return file.dir + file.name + std::string(kScreenExtension);
}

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

void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const selector::ChosenFile& file) {
  // Marked files are converted one after another with no key wait between
  // them, where signals are otherwise noticed: an exit signal ends the
  // program before the next file, and Ctrl+Z suspends it here (presenting
  // the screen takes the suspend).
  platform::ThrowIfExitRequested();
  if (platform::SuspendPending()) console.Present();

  text::IoStatus& io = console.Io();
  const int bottom = static_cast<int>(screen_rows);
  console.SetTextWindow(1, bottom - 4, 80, bottom);
  console.ClearWindow();
  WriteNameLine(console, "File : ", file.name, file.ext);

  SourceImage source_image;
  platform::RecordFile source(io);
  source.AssignFileName(SourcePath(file));
  const SourceCheck check = ReadSourceFile(source, source_image);
  text::CheckIo(io);

  if (!check.Accepted()) {
    console.SetForeground(text::kLightRed);
    WriteLine(console, "The source file is not 256x192 monochrome.");
    console.SetForeground(text::kLightGrey);
    console.WriteNumber(check.record_count);
    console.WriteLineEnd();
    text::CheckIo(io);
    WriteLine(console, "Press any key.");
    ui::WaitKey(console);
    return;
  }

  // The new file goes to a temporary file that replaces the old .scr only
  // when it is complete, so a failure anywhere leaves the old one as it was.
  platform::RecordFile screen_file(io);
  screen_file.AssignFileName(ScreenPath(file));
  screen_file.CreateRecordFile(kScreenImageSize);
  text::CheckIo(io);

  WriteLine(console, "Converting");
  ScreenImage screen_image;
  ConvertScreen(source_image, screen_image);
  WriteNameLine(console, "Saving : ", file.name, kScreenExtension);
  screen_file.WriteRecord(screen_image);
  screen_file.CloseRecordFile();
  text::CheckIo(io);
  WriteLine(console, "Succesfully completed.");
}

}  // namespace morvane::app
