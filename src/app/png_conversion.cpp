#include "app/png_conversion.hpp"

#include <array>
#include <cstdint>

#include "app/command_line.hpp"
#include "app/png_image.hpp"
#include "platform/record_file.hpp"
#include "platform/signals.hpp"
#include "spectrum/screen_picture.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

bool ConvertOneScreen(const std::string& path, std::ostream& out,
                      std::ostream& err, bool quiet) {
  text::IoStatus io;
  try {
    if (!quiet) out << kFileLabel << text::ShowableText(path) << '\n';
    std::array<std::uint8_t, spectrum::kPlus3DosScreenSize> bytes;
    std::size_t read = 0;
    platform::RecordFile screen_file(io);
    screen_file.AssignFileName(path);
    // Opened without waiting, and read only when its length could be a
    // screen's: a FIFO or a device has none.
    screen_file.OpenRecordFile(1);
    if (spectrum::IsScreenFileLength(screen_file.RecordCount())) {
      read = screen_file.ReadWhole(bytes);
    }
    screen_file.CloseRecordFile();
    text::CheckIo(io);
    // Judged by the bytes read, in case the file changed since its length
    // was taken.
    const std::optional<spectrum::ScreenPicture> picture =
        spectrum::DecodeScreenFile(std::span(bytes).first(read));
    if (!picture) {
      ReportProblem(out, err, path, kNotAScreenFile);
      return false;
    }

    const EncodedPng png = EncodeScreenPng(*picture);
    if (png.bytes.empty()) {
      ReportProblem(out, err, path, "cannot make its picture: " + png.error);
      return false;
    }
    const std::string png_path = path + ".png";
    platform::RecordFile png_file(io);
    png_file.AssignFileName(png_path);
    png_file.CreateRecordFile(png.bytes.size());
    text::CheckIo(io);
    if (!quiet) out << kSavingLabel << text::ShowableText(png_path) << '\n';
    png_file.WriteRecord(png.bytes);
    png_file.CloseRecordFile();
    text::CheckIo(io);
    if (!quiet) out << kCompletedText << '\n';
    return true;
  } catch (const text::FatalError& error) {
    ReportProblem(out, err, error.path().empty() ? path : error.path(),
                  error.message());
    return false;
  }
}

}  // namespace

int RunToPng(std::span<const std::string> files, std::ostream& out,
             std::ostream& err, bool quiet) {
  int status = kExitConverted;
  for (const std::string& path : files) {
    platform::ThrowIfExitRequested();
    if (!ConvertOneScreen(path, out, err, quiet)) {
      status = kExitNotAllConverted;
    }
  }
  return StatusAfterOutput(out, err, status);
}

}  // namespace morvane::app
