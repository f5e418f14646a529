#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "convert/conversion_options.hpp"
#include "convert/conversion_pipeline.hpp"
#include "convert/source_file.hpp"
#include "convert/writers.hpp"
#include "spectrum/attributed_screen.hpp"

namespace morvane::convert {

// The largest picture file that is read; a larger one is refused unread. A
// picture worth fitting into 256 x 192 is far smaller (a 100-megapixel
// JPEG is some 30 MiB), and the bound keeps one file from taking the memory
// the rest of a batch needs.
inline constexpr std::uint64_t kMostPictureFileBytes = std::uint64_t{256} << 20;

// What a picture file becomes by a run's options: its screen, with the
// file's form in words for the preview ("PNG, in colour"), or why it
// becomes none.
struct PictureScreen {
  std::optional<spectrum::AttributedScreen> screen;
  std::string form;
  Refusal rejection;  // when there is no screen
};

// Whether a picture file of `length` bytes is read at all: an empty one and
// one larger than kMostPictureFileBytes are refused unread.
bool PictureLengthCanBeRead(std::uint64_t length);

// The screen of a picture file of `length` bytes, of which `bytes` were
// read, by `options`' mode (kColour, kExactColour or kMono): the reader is
// chosen by the file's content, not its name. The conversion and the
// preview both make their screens here.
PictureScreen MakePictureScreen(std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                const ConversionOptions& options);

// Any picture into a screen: a BMP, PNG, GIF or JPEG becomes a colour or
// monochrome screen, fitted into 256 x 192; a file that is no such picture,
// or that --colour=exact cannot take as it is, is rejected with the reason.
class PictureToScreen final : public Rule<spectrum::AttributedScreen> {
 public:
  explicit PictureToScreen(ConversionOptions options)
      : options_(std::move(options)) {}

  SourceReading Reading(const SourceFile& source) const override;
  std::variant<spectrum::AttributedScreen, Rejection> Make(
      const SourceFile& source, std::uint64_t length,
      std::span<const std::uint8_t> bytes) const override;
  std::optional<Rejection> NotARegularFile(
      platform::FileForm form) const override;

 private:
  ConversionOptions options_;
};

// Why a picture mode refuses what is no regular file: "a named pipe (FIFO),
// not a regular file".
std::string NotARegularPicture(platform::FileForm form);

}  // namespace morvane::convert
