#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/conversion_pipeline.hpp"
#include "app/source_file.hpp"
#include "picture/resize.hpp"
#include "spectrum/bitmap_source.hpp"
#include "spectrum/colour_options.hpp"
#include "spectrum/zx0.hpp"
#include "text/console.hpp"

namespace morvane::app {

// The extension of every screen file, whatever the case of the source's.
inline constexpr std::string_view kScreenExtension = ".scr";
// The extension of the tape file written beside it on request.
inline constexpr std::string_view kTapeExtension = ".tap";

// Which sources a run takes and what it makes of them.
enum class PictureMode {
  // Monochrome 256 x 192 bitmaps by the size test, the default.
  kBitmap,
  // Any picture into a colour screen (--colour).
  kColour,
  // Only a picture a Spectrum shows as it is, converted losslessly
  // (--colour=exact).
  kExactColour,
  // Any picture into a monochrome screen (--mono).
  kMono,
};

// The language of the include file a build takes the screen in.
enum class IncludeLanguage {
  kAssembler,  // NAME.scr.asm: a label, DEFB lines and the length as EQU
  kC,          // NAME.scr.h: a static const unsigned char array and its length
};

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
  PictureMode mode = PictureMode::kBitmap;
  // How the picture modes dither, fit and choose BRIGHT.
  spectrum::Dither dither = spectrum::Dither::kFloydSteinberg;
  picture::FitMode fit = picture::FitMode::kPad;
  spectrum::BrightMode bright = spectrum::BrightMode::kAuto;
  // Also write NAME.scr.zx0 beside the .scr: the .scr compressed with ZX0 in
  // this version. For --to-png, the version a .zx0 FILE is read in.
  std::optional<spectrum::Zx0Version> zx0 = std::nullopt;
  // Also write the screen as an include file for a build: the .scr, or the
  // .scr.zx0 with `zx0` (NAME.scr.zx0.asm, NAME.scr.zx0.h).
  std::optional<IncludeLanguage> include = std::nullopt;
  // --screens: the list shows screen files too, and a source named NAME.scr
  // (any case) is turned into its picture, NAME.scr.png, as --to-png does.
  bool screens = false;
};

// A reason as the message window and the preview show it: a sentence.
std::string AsSentence(std::string_view reason);

// The first of a rejection's details as a sentence, with how many more
// there are: "Cell 12,5 (x 96-103, y 40-47): 3 colours, and 24 more.";
// empty without details.
std::string FirstDetail(const Refusal& rejection);

// The name in the headers of `source`'s tape: --tap-name's, or one made of
// the source's base name.
std::string TapeName(const SourceFile& source,
                     const ConversionOptions& options);

// Whether the source `name` is converted as a screen file into its picture:
// with --screens, a name ending in ".scr" in any case.
bool TakenAsScreenFile(std::string_view name, const ConversionOptions& options);

// Bitmaps into screen files: a source of 6206 to 12411 bytes that passes
// the header check becomes NAME.scr (and NAME.tap) beside it; any other is
// rejected with its number of whole 6206-byte records.
class BitmapToScreen final : public SourceRule {
 public:
  explicit BitmapToScreen(const ConversionOptions& options)
      : options_(options) {}

  std::vector<Output> Outputs(const SourceFile& source) const override;
  SourceReading Reading(const SourceFile& source) const override;
  std::optional<Rejection> Make(const SourceFile& source, std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                std::span<Output> outputs) const override;

 private:
  const ConversionOptions& options_;
};

// The files chosen with one Enter in the list, converted one after another:
// one run, shown as it goes.
class ListBatch {
 public:
  using Clock = std::chrono::steady_clock;
  // How often at most the window is shown while files are converted: often
  // enough for the lines to be read as they come, seldom enough that a fast
  // batch spends no time worth telling on drawing.
  static constexpr Clock::duration kShowEvery = std::chrono::milliseconds(50);

  // `now` tells the time (tests give a clock of their own). The batch starts
  // as the list's last frame was shown, at the key that chose the files.
  explicit ListBatch(std::function<Clock::time_point()> now = Clock::now);

  ConversionRun& Run() { return run_; }
  // Shows the console's screen when it was last shown kShowEvery ago or
  // more; the list shows the last file's lines when it comes back.
  void ShowIfDue(text::Console& console);

 private:
  ConversionRun run_;
  std::function<Clock::time_point()> now_;
  Clock::time_point last_shown_;
};

// Processes one chosen file in the message window (rows screen_rows - 4 to
// screen_rows): shows each stage, converts an accepted source and shows
// "Succesfully completed." once its new files are in place; a rejected
// source gets the red line, its record count and a pause for a key. A failed
// file operation or console write throws text::FatalError through CheckIo,
// naming the file by its absolute path, with any old file untouched. The
// file is one of `batch`, or a batch of its own.
void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const SourceFile& file,
                       const ConversionOptions& options = {},
                       ListBatch* batch = nullptr);

}  // namespace morvane::app
