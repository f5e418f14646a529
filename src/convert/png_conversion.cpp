#include "convert/png_conversion.hpp"

#include "picture/png_writer.hpp"
#include "spectrum/attribute.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/screen_picture.hpp"
#include "text/display_text.hpp"

namespace morvane::convert {
namespace {

// A compressed screen is known by its name: NAME.zx0, in any case.
bool IsCompressedScreen(const SourceFile& source) {
  const std::string_view ext = source.Ext();
  return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'z' &&
         (ext[2] | 0x20) == 'x' && ext[3] == '0';
}

// After a reason about a stream: the version it was read in, which the user
// can change with --zx0=classic.
std::string ReadAs(spectrum::Zx0Version version) {
  return version == spectrum::Zx0Version::kV2
             ? " (read as ZX0 version 2)"
             : " (read as classic ZX0, version 1)";
}

}  // namespace

SourceReading ScreenToPicture::Reading(const SourceFile& source) const {
  if (IsCompressedScreen(source)) {
    // Any length: what is not a screen's stream is told by the decompressor.
    return {kMostZx0ScreenBytes, [](std::uint64_t) { return true; }};
  }
  return {
      spectrum::kPlus3DosScreenSize, [](std::uint64_t length) {
        return spectrum::IsScreenFileLength(static_cast<std::int64_t>(length));
      }};
}

std::variant<spectrum::ScreenPicture, Rejection> ScreenToPicture::Make(
    const SourceFile& source, std::uint64_t length,
    std::span<const std::uint8_t> bytes) const {
  std::optional<spectrum::ScreenPicture> picture;
  if (IsCompressedScreen(source)) {
    // An empty file, and what is no regular file and so is never read.
    if (length == 0) {
      return Refusal{"not a compressed screen: no bytes to decompress"};
    }
    const spectrum::Zx0Decoded screen =
        spectrum::DecompressZx0(bytes, spectrum::kFullScreenSize, zx0_version_);
    spectrum::Zx0Fault fault = screen.fault;
    // Only the first kMostZx0ScreenBytes were read; a stream still going on
    // there is too long to be a screen's.
    if (fault == spectrum::Zx0Fault::kTruncated && length > bytes.size()) {
      fault = spectrum::Zx0Fault::kTooLong;
    }
    if (fault != spectrum::Zx0Fault::kNone) {
      return Refusal{spectrum::Zx0FaultText(fault, spectrum::kFullScreenSize) +
                     ReadAs(zx0_version_)};
    }
    const std::size_t size = screen.bytes.size();
    if (size != spectrum::kDisplayFileSize &&
        size != spectrum::kFullScreenSize) {
      return Refusal{"not a compressed screen: it holds " +
                     text::Plural(size, "byte", "bytes") +
                     ", not 6144 or 6912" + ReadAs(zx0_version_)};
    }
    picture = spectrum::DecodeScreenFile(screen.bytes);
  } else {
    // Judged by the bytes read, in case the file changed since its length
    // was taken.
    picture = spectrum::DecodeScreenFile(bytes);
  }
  if (!picture) return Refusal{std::string(kNotAScreenFile)};
  return *picture;
}

Output PngWriter::Named(const SourceFile& source,
                        std::span<const Output>) const {
  return {std::string(source.Ext()) + ".png", "picture", {}};
}

std::optional<Refusal> PngWriter::Write(const SourceFile&,
                                        const spectrum::ScreenPicture& picture,
                                        std::span<const Output>,
                                        Output& output) const {
  const auto palette = spectrum::SpectrumPalette();
  picture::EncodedPng png = picture::EncodePalettePng(
      spectrum::kScreenWidth, spectrum::kScreenHeight, palette, picture);
  if (png.bytes.empty()) {
    return Refusal{"cannot make its picture: " + png.error};
  }
  output.bytes = std::move(png.bytes);
  return std::nullopt;
}

}  // namespace morvane::convert
