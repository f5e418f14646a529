#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "convert/conversion_pipeline.hpp"
#include "convert/writers.hpp"
#include "spectrum/screen_picture.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::convert {

// The message for a file that is not a screen file.
inline const std::string kNotAScreenFile =
    "not a screen file (" + std::string(spectrum::kScreenFileSizes) + ")";

// The most of a compressed screen that is read. No stream of a screen is
// longer: each of its 6912 bytes costs at most 12.5 bits (a copy of two
// bytes from a new offset), some 10,800 bytes in all, so a longer file is
// told apart by its first bytes.
inline constexpr std::size_t kMostZx0ScreenBytes = 16384;

// Screen files into their pictures: a screen file (6144 or 6912 bytes, or
// 7040 with a +3 disk header) becomes the picture it shows. Only a file of
// a screen file's length is read. A FILE named NAME.zx0 (in any case) is a
// screen compressed with ZX0, read in `zx0_version`: it is decompressed,
// never to more than 6912 bytes, and must give a screen of 6144 or 6912
// bytes, drawn as that screen's file would be.
class ScreenToPicture final : public Rule<spectrum::ScreenPicture> {
 public:
  explicit ScreenToPicture(
      spectrum::Zx0Version zx0_version = spectrum::Zx0Version::kV2)
      : zx0_version_(zx0_version) {}

  SourceReading Reading(const SourceFile& source) const override;
  std::variant<spectrum::ScreenPicture, Rejection> Make(
      const SourceFile& source, std::uint64_t length,
      std::span<const std::uint8_t> bytes) const override;
  bool TellsConverting() const override { return false; }

 private:
  spectrum::Zx0Version zx0_version_;
};

// FILE.png beside a screen file: the whole name with ".png" appended, so
// that LOGO.scr.png never replaces the LOGO.png the artwork came from; a
// paletted PNG of the picture.
class PngWriter final : public Writer<spectrum::ScreenPicture> {
 public:
  Output Named(const SourceFile& source,
               std::span<const Output> earlier) const override;
  std::optional<Refusal> Write(const SourceFile& source,
                               const spectrum::ScreenPicture& picture,
                               std::span<const Output> earlier,
                               Output& output) const override;
};

}  // namespace morvane::convert
