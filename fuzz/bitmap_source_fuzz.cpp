// Fuzzes the source check: arbitrary bytes as a file's whole content. Every
// result is compared with a plain reading of the acceptance rules, the
// prepared image with the rows the header points at, and the screen made
// from it with the prepared rows; the words that describe the source are
// always there to be shown.
//
// An input shorter than one record is also tried as the start of a file:
// padded with a fixed pattern to a length chosen by its last two bytes (6200
// to 12419), so that short inputs can explore hostile headers at every
// length around the accepted range.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "spectrum/bitmap_source.hpp"
#include "spectrum/screen_conversion.hpp"
#include "spectrum/source_form.hpp"

namespace morvane::spectrum {
namespace {

constexpr std::size_t kShortestPaddedLength = 6200;
constexpr std::size_t kPaddedLengthChoices = 6220;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "bitmap source invariant broken: %s\n", what);
  std::abort();
}

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) |
         static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint32_t U16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) |
         static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

// What the rules say about a file whose length is accepted.
struct Expected {
  SourceKind kind = SourceKind::kRaw;
  std::size_t pixel_offset = 0;
  bool top_down = false;
  bool dark_is_index_one = false;
};

Expected ExpectedForAcceptedLength(std::span<const std::uint8_t> file) {
  Expected expected;
  if (file[0] != 'B' || file[1] != 'M') return expected;
  expected.kind = SourceKind::kNotABitmap;
  const std::uint32_t info_size = U32At(file, 14);
  if (info_size != 40 && info_size != 52 && info_size != 56 &&
      info_size != 108 && info_size != 124) {
    return expected;
  }
  const std::int32_t height = static_cast<std::int32_t>(U32At(file, 22));
  if (U32At(file, 18) != 256 || (height != 192 && height != -192) ||
      U16At(file, 28) != 1 || U32At(file, 30) != 0) {
    return expected;
  }
  const std::uint64_t headers_end = 14 + info_size;
  const std::uint64_t pixel_offset = U32At(file, 10);
  if (pixel_offset < headers_end ||
      pixel_offset + kDisplayFileSize > file.size()) {
    return expected;
  }
  expected.kind = SourceKind::kBitmap;
  expected.pixel_offset = pixel_offset;
  expected.top_down = height < 0;
  if (pixel_offset - headers_end >= 8) {
    const auto luminance = [&](std::uint64_t entry) {
      return 299u * file[entry + 2] + 587u * file[entry + 1] +
             114u * file[entry];
    };
    expected.dark_is_index_one =
        luminance(headers_end + 4) < luminance(headers_end);
  }
  return expected;
}

// The image the rules give for an accepted file, built on its own. This and
// the other byte loops of the checks are left without coverage
// instrumentation: they are not what is explored, and its comparison hooks
// would spend most of each run on them.
[[clang::no_sanitize("coverage")]] SourceImage ExpectedImage(
    std::span<const std::uint8_t> file, const Expected& expected) {
  SourceImage image;
  if (expected.kind == SourceKind::kRaw) {
    std::copy_n(file.begin(), kSourceImageSize, image.begin());
    return image;
  }
  std::copy_n(file.begin(), kPixelDataOffset, image.begin());
  const std::uint8_t flip = expected.dark_is_index_one ? 0xFF : 0x00;
  for (std::size_t row = 0; row < kScreenHeight; ++row) {
    // The image holds the bottom line first.
    const std::size_t stored_row =
        expected.top_down ? kScreenHeight - 1 - row : row;
    for (std::size_t c = 0; c < kLineBytes; ++c) {
      image[kPixelDataOffset + row * kLineBytes + c] =
          static_cast<std::uint8_t>(
              file[expected.pixel_offset + stored_row * kLineBytes + c] ^ flip);
    }
  }
  return image;
}

// The screen for an image: line y is stored row 191 - y, inverted.
[[clang::no_sanitize("coverage")]] ScreenImage ExpectedScreen(
    const SourceImage& image) {
  ScreenImage screen;
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = kPixelDataOffset + (kScreenHeight - 1 - y) * 32;
    for (std::size_t c = 0; c < kLineBytes; ++c) {
      screen[ScreenLineOffset(y) + c] =
          static_cast<std::uint8_t>(~image[row + c]);
    }
  }
  return screen;
}

void CheckScreen(const SourceImage& image) {
  ScreenImage first;
  ScreenImage second;
  first.fill(0x00);
  second.fill(0xFF);
  ConvertScreen(image, first);
  ConvertScreen(image, second);
  Require(first == second, "ConvertScreen writes every byte of the screen");
  Require(first == ExpectedScreen(image),
          "screen line y is the inverted stored row 191 - y");
}

// What the preview says of a file: its form when accepted, why not when
// rejected.
void CheckWords(std::span<const std::uint8_t> file, const SourceCheck& check) {
  if (check.Accepted()) {
    Require(!SourceForm(check).empty(), "an accepted source has its form");
  } else {
    Require(!RejectionReason(check, file.size(), file.size()).empty(),
            "a rejection says why");
  }
}

// One file, given whole.
void CheckFile(std::span<const std::uint8_t> file) {
  SourceImage image;
  SourceImage again;
  image.fill(0xA5);
  again.fill(0x5A);
  const SourceCheck check = PrepareSource(file, image);
  const SourceCheck repeat = PrepareSource(file, again);

  Require(check.record_count == static_cast<std::int64_t>(file.size() / 6206),
          "the record count is the number of whole records");
  Require(check.kind == repeat.kind &&
              check.record_count == repeat.record_count &&
              check.top_down == repeat.top_down &&
              check.dark_is_index_one == repeat.dark_is_index_one,
          "the same bytes give the same decision");
  const bool length_accepted =
      file.size() >= kSourceImageSize && file.size() <= kLongestAcceptedSource;
  if (!length_accepted) {
    Require(check.kind == SourceKind::kWrongLength,
            "only 6206 to 12411 bytes pass the size test");
    return;
  }
  const Expected expected = ExpectedForAcceptedLength(file);
  Require(check.kind == expected.kind, "accepted exactly by the rules");
  Require((check.kind == SourceKind::kNotABitmap) ==
              (check.fault != HeaderFault::kNone),
          "a refused header names the field that refused it");
  CheckWords(file, check);
  if (!check.Accepted()) return;
  Require(image == again, "the prepared image is filled whole, the same twice");
  Require(check.top_down == expected.top_down, "row order from the height");
  Require(check.dark_is_index_one == expected.dark_is_index_one,
          "ink is the darker colour-table entry");
  Require(image == ExpectedImage(file, expected),
          "the rows are taken from where the header points, in picture order");
  CheckScreen(image);

  // A file that shrank after its length was taken: judged by the bytes that
  // are still there, never read past them.
  for (const std::uint64_t claimed : {std::uint64_t{kLongestAcceptedSource},
                                      std::uint64_t{file.size()} + 1}) {
    if (claimed < file.size()) continue;
    SourceImage shrunk;
    const SourceCheck late = PrepareSource(claimed, file, shrunk);
    if (claimed > kLongestAcceptedSource) {
      Require(late.kind == SourceKind::kWrongLength && late.record_count == 2,
              "a claimed length of two records is rejected by it");
    } else {
      Require(late.kind == check.kind && shrunk == image,
              "a shrunk file is judged by its bytes");
    }
  }
}

// Bytes too short for any source: rejected by the length alone, whatever
// the claimed length.
void CheckShortFile(std::span<const std::uint8_t> file) {
  SourceImage image;
  for (const std::uint64_t claimed :
       {std::uint64_t{file.size()}, std::uint64_t{kSourceImageSize},
        std::uint64_t{kLongestAcceptedSource}, std::uint64_t{1} << 40}) {
    const SourceCheck check = PrepareSource(claimed, file, image);
    Require(!check.Accepted(), "fewer than 6206 bytes are never accepted");
    const std::int64_t count =
        claimed / kSourceImageSize == 1
            ? 0
            : static_cast<std::int64_t>(claimed / kSourceImageSize);
    Require(check.record_count == count, "the record count of a short file");
  }
}

[[clang::no_sanitize("coverage")]] std::vector<std::uint8_t> PaddedFile(
    std::span<const std::uint8_t> start) {
  const std::size_t selector =
      start.size() >= 2 ? U16At(start, start.size() - 2) : 0;
  const std::size_t length =
      kShortestPaddedLength + selector % kPaddedLengthChoices;
  std::vector<std::uint8_t> file(start.begin(), start.end());
  file.resize(length);
  for (std::size_t i = start.size(); i < length; ++i) {
    file[i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  return file;
}

}  // namespace
}  // namespace morvane::spectrum

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane::spectrum;
  const std::span<const std::uint8_t> input(data, size);
  if (size < kSourceImageSize) {
    CheckShortFile(input);
    CheckFile(PaddedFile(input));
  } else {
    CheckFile(input);
  }
  return 0;
}
