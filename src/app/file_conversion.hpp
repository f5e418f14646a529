#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/chosen_file.hpp"
#include "app/conversion_pipeline.hpp"
#include "spectrum/bitmap_source.hpp"
#include "text/console.hpp"

namespace morvane::app {

// The extension of every screen file, whatever the case of the source's.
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

// Bitmaps into screen files: a source of 6206 to 12411 bytes that passes
// the header check becomes NAME.scr (and NAME.tap) beside it; any other is
// rejected with its number of whole 6206-byte records.
class BitmapToScreen final : public SourceRule {
 public:
  explicit BitmapToScreen(const ConversionOptions& options)
      : options_(options) {}

  std::vector<Output> Outputs(const ChosenFile& source) const override;
  SourceReading Reading() const override;
  std::optional<Rejection> Make(const ChosenFile& source, std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                std::span<Output> outputs) const override;

 private:
  const ConversionOptions& options_;
};

// The files chosen with one Enter in the list, converted one after another:
// one run.
class ListBatch {
 public:
  ConversionRun& Run() { return run_; }

 private:
  ConversionRun run_;
};

// Processes one chosen file in the message window (rows screen_rows - 4 to
// screen_rows): shows each stage, converts an accepted source and shows
// "Succesfully completed." once its new files are in place; a rejected
// source gets the red line, its record count and a pause for a key. A failed
// file operation or console write throws text::FatalError through CheckIo,
// naming the file by its absolute path, with any old file untouched. The
// file is one of `batch`, or a batch of its own.
void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const ChosenFile& file,
                       const ConversionOptions& options = {},
                       ListBatch* batch = nullptr);

}  // namespace morvane::app
