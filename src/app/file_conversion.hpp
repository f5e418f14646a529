#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/chosen_file.hpp"
#include "platform/record_file.hpp"
#include "spectrum/bitmap_source.hpp"
#include "spectrum/screen_conversion.hpp"
#include "text/console.hpp"
#include "text/io_status.hpp"

namespace morvane::app {

// The extension of every screen file, whatever the case of the source's.
// The texts every report of a conversion shows, in the message window and on
// standard output alike.
inline constexpr std::string_view kFileLabel = "File : ";
inline constexpr std::string_view kSavingLabel = "Saving : ";
inline constexpr std::string_view kConvertingText = "Converting";
inline constexpr std::string_view kCompletedText = "Succesfully completed.";
inline constexpr std::string_view kRejectedText =
    "The source file is not 256x192 monochrome.";

inline constexpr std::string_view kScreenExtension = ".scr";
// The extension of the tape file written beside it on request.
inline constexpr std::string_view kTapeExtension = ".tap";

// What every conversion of one run writes. The default is the 6144-byte
// .scr and nothing else.
struct ConversionOptions {
  // The byte of the 768 attribute bytes appended to the .scr (6912 bytes in
  // all), or none for the display file alone.
  std::optional<std::uint8_t> attributes;
  // Also write NAME.tap beside the .scr: a tape that loads the screen, always
  // in its 6912-byte form (with `attributes`' byte, else
  // spectrum::kPlainAttribute).
  bool tap = false;
  // The name in the tape's headers; empty: made from the source's base name.
  std::string tap_name;
};

// How one conversion tells its stages: in the message window, or as lines on
// standard output and error. The steps themselves are ConvertFile's.
class ConversionReport {
 public:
  virtual ~ConversionReport() = default;
  virtual void Started() = 0;
  // The source failed the size test or the header check.
  virtual void Rejected(std::int64_t record_count) = 0;
  virtual void Converting() = 0;
  // Before the file beside the source with `extension` is written.
  virtual void Saving(std::string_view extension) = 0;
  // Every file of the source is in place.
  virtual void Completed() = 0;
};

// The source step that both reports share, so that both accept and convert
// exactly the same files. `source` has its name assigned; it is opened for
// reading only, its length tested, and when the length is accepted its first
// bytes are read and checked, filling `image`. The file is closed again. A
// failure leaves its error pending in the source's IoStatus for the caller's
// CheckIo; the result then rejects.
spectrum::SourceCheck ReadSourceFile(platform::RecordFile& source,
                                     spectrum::SourceImage& image);

// The steps of one conversion: reads and checks the source, and for an
// accepted one writes the .scr (and the .tap) beside it, each through a
// temporary file that replaces the old one only when complete. Every new
// file is created and written before the first is put in place, so a file
// that cannot be created or written leaves every old one as it was. True
// when converted, false when rejected; a failed file operation throws
// text::FatalError through CheckIo on `io`.
bool ConvertFile(const ChosenFile& file, const ConversionOptions& options,
                 text::IoStatus& io, ConversionReport& report);

// Processes one chosen file in the message window (rows screen_rows - 4 to
// screen_rows): shows each stage, converts an accepted source and shows
// "Succesfully completed." once its new files are in place; a rejected
// source gets the red line, its record count and a pause for a key. A failed
// file operation or console write throws text::FatalError through CheckIo,
// naming the file by its absolute path, with any old file untouched.
void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const ChosenFile& file,
                       const ConversionOptions& options = {});

}  // namespace morvane::app
