/*
 * Turns the bytes of a picture file into a Spectrum screen, and that screen into the files to be
 * written. MakePictureScreen does the judging and converting: it checks the length, names the
 * format, reads the picture and hands it to the converter of the chosen mode, so that each way out
 * carries either a screen or a rejection. PictureToScreen wraps it as a rule: Outputs fixes the
 * order of the files, and Make fills them in that same order. RuleOfRun picks between this rule
 * and the one for plain bitmaps by the mode.
 */
#include "app/picture_conversion.hpp"

#include <algorithm>
#include <array>

#include "picture/picture_file.hpp"
#include "spectrum/colour_screen.hpp"
#include "spectrum/exact_picture.hpp"
#include "spectrum/mono_screen.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/tape_image.hpp"

namespace morvane::app {
namespace {

using spectrum::AttributedScreen;
using spectrum::kDisplayFileSize;
using spectrum::kFullScreenSize;

// Unrecognised bytes give a null format, so the form still reads as a plain "picture".
std::string FormatName(const picture::PictureFormat* format) {
  return format != nullptr ? std::string(format->name) : "picture";
}

std::string ModeWords(PictureMode mode) {
  switch (mode) {
    case PictureMode::kColour:
      return "in colour";
    case PictureMode::kExactColour:
      return "exact colour";
    case PictureMode::kMono:
      return "monochrome";
    case PictureMode::kBitmap:
      break;
  }
  return "";
}

// With --mono the attribute byte gives the two colours; --bright=on and
// --bright=off set and clear its BRIGHT bit.
std::uint8_t MonoAttribute(const ConversionOptions& options) {
  // BRIGHT is bit 6, so the ink and paper bits are kept: 0x07 becomes 0x47 with kOn, and 0x47
  // becomes 0x07 with kOff. kAuto leaves the byte as given.
  std::uint8_t byte = options.attributes.value_or(spectrum::kPlainAttribute);
  switch (options.bright) {
    case spectrum::BrightMode::kOn:
      byte |= 0x40;
      break;
    case spectrum::BrightMode::kOff:
      byte &= static_cast<std::uint8_t>(~0x40);
      break;
    case spectrum::BrightMode::kAuto:
      break;
  }
  return byte;
}

std::string FileSizeRefusal(std::uint64_t length) {
  return "too large a file: " + std::to_string(length) +
         " bytes, more than the 256 MiB a picture is read up to";
}

// --colour=exact: the picture as it is, or every cell that keeps it from
// being a screen.
PictureScreen ExactOrRefused(const spectrum::Picture& picture,
                             const ConversionOptions& options,
                             PictureScreen made) {
  // The reasons are looked for only when no exact screen comes back, so a picture that fits costs
  // no second pass.
  if (std::optional<AttributedScreen> screen =
          spectrum::ExactScreen(picture, options.bright)) {
    made.screen = *screen;
    return made;
  }
  // A wrong size is told by itself and ends here, before any cells are judged.
  if (!spectrum::HasScreenSize(picture)) {
    made.rejection =
        Refusal{"not a screen as it is: " + std::to_string(picture.width()) +
                " x " + std::to_string(picture.height()) + ", not 256 x 192"};
    return made;
  }
  std::vector<std::string> faults =
      spectrum::ExactFaults(picture, options.bright);
  // The initializers in the braces are evaluated left to right, so the count is read before faults
  // is moved from. Three faults give "3 cells break", a single one "1 cell breaks".
  made.rejection =
      Refusal{"not a screen as it is: " + std::to_string(faults.size()) +
                  (faults.size() == 1 ? " cell breaks" : " cells break") +
                  " the Spectrum's rules",
              std::move(faults)};
  return made;
}

}  // namespace

// Zero is turned down here, while MakePictureScreen itself stops only lengths above the limit and
// lets an empty source go on to the reader.
bool PictureLengthCanBeRead(std::uint64_t length) {
  return length > 0 && length <= kMostPictureFileBytes;
}

PictureScreen MakePictureScreen(std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                const ConversionOptions& options) {
  PictureScreen made;
  // Judged by the file's full length, not by bytes.size(), since the bytes may be only the part
  // that was read. The form is not set yet on this way out.
  if (length > kMostPictureFileBytes) {
    made.rejection = Refusal{FileSizeRefusal(length)};
    return made;
  }
  const picture::PictureFormat* format = picture::PictureFormatOf(bytes);
  made.form = FormatName(format) + ", " + ModeWords(options.mode);
  // A picture taken as it is is read at its own size: a large JPEG would
  // otherwise come at a reduced scale, and its size be told wrong.
  picture::PictureRead read =
      options.mode == PictureMode::kExactColour
          ? picture::ReadPictureFile(bytes, picture::WantedSize{0, 0})
          : picture::ReadPictureFile(
                bytes, {spectrum::kScreenWidth, spectrum::kScreenHeight});
  // The form is already set here, so a picture that fails to read is still described along with
  // the reason.
  if (!read.Read()) {
    made.rejection = Refusal{std::move(read.reason)};
    return made;
  }
  switch (options.mode) {
    case PictureMode::kExactColour:
      // made is moved in and returned, which keeps the form beside the screen or the refusal.
      return ExactOrRefused(read.picture, options, std::move(made));
    case PictureMode::kMono:
      made.screen = spectrum::ConvertToMonoScreen(
          read.picture, {options.dither, options.fit, MonoAttribute(options)});
      break;
    case PictureMode::kColour:
    case PictureMode::kBitmap:
      made.screen = spectrum::ConvertToColourScreen(
          read.picture, {options.dither, options.bright, options.fit});
      break;
  }
  return made;
}

std::vector<std::uint8_t> ScreenFileBytes(const AttributedScreen& screen,
                                          const ConversionOptions& options) {
  std::vector<std::uint8_t> bytes(screen.display.begin(), screen.display.end());
  // Only mono without given attributes leaves the file at the 6144 display bytes; otherwise the
  // 768 attribute bytes follow, 6912 in all. A bright setting alone does not add them in mono.
  if (options.mode != PictureMode::kMono || options.attributes) {
    bytes.insert(bytes.end(), screen.attributes.begin(),
                 screen.attributes.end());
  }
  return bytes;
}

std::vector<Output> PictureToScreen::Outputs(const SourceFile&) const {
  std::vector<Output> outputs;
  // The screen file must stay first and the tape second, because Make fills them by index.
  outputs.push_back({std::string(kScreenExtension), "screen file", {}});
  if (options_.tap) {
    outputs.push_back({std::string(kTapeExtension), "tape file", {}});
  }
  return outputs;
}

std::string NotARegularPicture(platform::FileForm form) {
  return WhatFileIs(form) + ", not a regular file";
}

std::optional<Rejection> PictureToScreen::NotARegularFile(
    platform::FileForm form) const {
  return Refusal{NotARegularPicture(form)};
}

SourceReading PictureToScreen::Reading(const SourceFile&) const {
  return {static_cast<std::size_t>(kMostPictureFileBytes),
          PictureLengthCanBeRead};
}

std::optional<Rejection> PictureToScreen::Make(
    const SourceFile& source, std::uint64_t length,
    std::span<const std::uint8_t> bytes, std::span<Output> outputs) const {
  PictureScreen made = MakePictureScreen(length, bytes, options_);
  // An empty result from Make means success, so each path without a screen has to have set a
  // rejection; otherwise files with no bytes would pass as made.
  if (!made.screen) return std::move(made.rejection);
  outputs[0].bytes = ScreenFileBytes(*made.screen, options_);
  if (options_.tap) {
    // The array starts uninitialised, and the two copies together fill it: the display from 0, the
    // attributes from kDisplayFileSize. The tape thus carries the attributes even when the screen
    // file leaves them out.
    std::array<std::uint8_t, kFullScreenSize> full;
    std::copy(made.screen->display.begin(), made.screen->display.end(),
              full.begin());
    std::copy(made.screen->attributes.begin(), made.screen->attributes.end(),
              full.begin() + kDisplayFileSize);
    outputs[1].bytes =
        spectrum::BuildTapeImage(TapeName(source, options_), full);
  }
  return std::nullopt;
}

// The rule is built in place inside the variant, with its own type chosen once from the mode.
RuleOfRun::RuleOfRun(const ConversionOptions& options)
    : rule_(options.mode == PictureMode::kBitmap
                ? decltype(rule_)(std::in_place_type<BitmapToScreen>, options)
                : decltype(rule_)(std::in_place_type<PictureToScreen>,
                                  options)) {}

const SourceRule& RuleOfRun::Get() const {
  // The spelled-out return type gives both alternatives one common type and returns a reference,
  // not a copy. The reference is good only as long as this RuleOfRun lives.
  return std::visit([](const auto& rule) -> const SourceRule& { return rule; },
                    rule_);
}

}  // namespace morvane::app
