/*
 * Makes PNG pictures out of screen files as a rule for the shared conversion run. Reading limits
 * which lengths are read, Make decodes the bytes and encodes the picture, and RunToPng runs the
 * rule over the named files.
 */
#include "app/png_conversion.hpp"

#include "app/png_image.hpp"
#include "app/stream_report.hpp"
#include "spectrum/screen_picture.hpp"

namespace morvane::app {

std::vector<Output> ScreenToPicture::Outputs(const ChosenFile& source) const {
  std::vector<Output> outputs;
  // The source's own ending is kept: ".scr" gives ".scr.png".
  outputs.push_back({std::string(source.Ext()) + ".png", "picture", {}});
  return outputs;
}

SourceReading ScreenToPicture::Reading(const ChosenFile&) const {
  // The limit is the longest accepted form, the one with the disk header; the length test then
  // turns away other sizes.
  return {
      spectrum::kPlus3DosScreenSize, [](std::uint64_t length) {
        return spectrum::IsScreenFileLength(static_cast<std::int64_t>(length));
      }};
}

std::optional<Rejection> ScreenToPicture::Make(
    const ChosenFile&, std::uint64_t, std::span<const std::uint8_t> bytes,
    std::span<Output> outputs) const {
  // Judged by the bytes read, in case the file changed since its length was
  // taken.
  const std::optional<spectrum::ScreenPicture> picture =
      spectrum::DecodeScreenFile(bytes);
  if (!picture) return Rejection{std::nullopt, std::string(kNotAScreenFile)};
  EncodedPng png = EncodeScreenPng(*picture);
  // Empty bytes are the encoder's sign of failure, with the reason in error.
  if (png.bytes.empty()) {
    return Rejection{std::nullopt, "cannot make its picture: " + png.error};
  }
  // Index 0 is the single entry that Outputs made.
  outputs[0].bytes = std::move(png.bytes);
  return std::nullopt;
}

int RunToPng(std::span<const std::string> files, std::ostream& out,
             std::ostream& err, bool quiet) {
  return ConvertOnStreams(files, ScreenToPicture(), quiet, out, err);
}

}  // namespace morvane::app
