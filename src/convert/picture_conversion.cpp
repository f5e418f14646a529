/*
 * Turns a picture file's bytes into a Spectrum screen or a refusal with its reason.
 * PictureToScreen gives the pipeline the reading limit and then passes what was read to
 * MakePictureScreen, which checks the length, names the format, decodes the picture and converts
 * it by the run's mode. A PictureScreen is filled along the way, and its rejection counts only
 * while its screen is empty.
 */
#include "convert/picture_conversion.hpp"

#include "picture/picture_file.hpp"
#include "spectrum/colour_screen.hpp"
#include "spectrum/exact_picture.hpp"
#include "spectrum/mono_screen.hpp"

namespace morvane::convert {
namespace {

using spectrum::AttributedScreen;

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

// The "256 MiB" is written out here, so it must be changed together with kMostPictureFileBytes.
std::string FileSizeRefusal(std::uint64_t length) {
  return "too large a file: " + std::to_string(length) +
         " bytes, more than the 256 MiB a picture is read up to";
}

// --colour=exact: the picture as it is, or every cell that keeps it from
// being a screen.
PictureScreen ExactOrRefused(const spectrum::Picture& picture,
                             const ConversionOptions& options,
                             PictureScreen made) {
  if (std::optional<AttributedScreen> screen =
          spectrum::ExactScreen(picture, options.bright)) {
    made.screen = *screen;
    return made;
  }
  // The size is told before any cell: a 320 x 200 picture is refused with "320 x 200, not 256 x
  // 192" and no list of faults.
  if (!spectrum::HasScreenSize(picture)) {
    made.rejection =
        Refusal{"not a screen as it is: " + std::to_string(picture.width()) +
                " x " + std::to_string(picture.height()) + ", not 256 x 192"};
    return made;
  }
  std::vector<std::string> faults =
      spectrum::ExactFaults(picture, options.bright);
  // Braces evaluate their parts from left to right, so the count is put into the text before the
  // list is moved into the refusal's details.
  made.rejection =
      Refusal{"not a screen as it is: " + std::to_string(faults.size()) +
                  (faults.size() == 1 ? " cell breaks" : " cells break") +
                  " the Spectrum's rules",
              std::move(faults)};
  return made;
}

}  // namespace

bool PictureLengthCanBeRead(std::uint64_t length) {
  return length > 0 && length <= kMostPictureFileBytes;
}

PictureScreen MakePictureScreen(std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                const ConversionOptions& options) {
  PictureScreen made;
  // This has to come before the format is looked at, since a file over the limit arrives with its
  // length but without bytes to judge it by.
  if (length > kMostPictureFileBytes) {
    made.rejection = Refusal{FileSizeRefusal(length)};
    return made;
  }
  const picture::PictureFormat* format = picture::PictureFormatOf(bytes);
  // Set before decoding, so that a picture refused further on still carries its form, such as
  // "PNG, in colour".
  made.form = FormatName(format) + ", " + ModeWords(options.mode);
  // A picture taken as it is is read at its own size: a large JPEG would
  // otherwise come at a reduced scale, and its size be told wrong.
  picture::PictureRead read =
      options.mode == PictureMode::kExactColour
          ? picture::ReadPictureFile(bytes, picture::WantedSize{0, 0})
          : picture::ReadPictureFile(
                bytes, {spectrum::kScreenWidth, spectrum::kScreenHeight});
  if (!read.Read()) {
    made.rejection = Refusal{std::move(read.reason)};
    return made;
  }
  switch (options.mode) {
    case PictureMode::kExactColour:
      return ExactOrRefused(read.picture, options, std::move(made));
    case PictureMode::kMono:
      made.screen = spectrum::ConvertToMonoScreen(
          read.picture,
          {options.dither, options.fit, MonoAttribute(options).byte()});
      break;
    case PictureMode::kColour:
    // No conversion of its own here: kBitmap takes the colour one.
    case PictureMode::kBitmap:
      made.screen = spectrum::ConvertToColourScreen(
          read.picture, {options.dither, options.bright, options.fit});
      break;
  }
  return made;
}

std::string NotARegularPicture(platform::FileForm form) {
  return WhatFileIs(form) + ", not a regular file";
}

// Answering here keeps a pipe from being made as an empty source, which would be refused in the
// picture reader's words instead.
std::optional<Rejection> PictureToScreen::NotARegularFile(
    platform::FileForm form) const {
  return Refusal{NotARegularPicture(form)};
}

// The pipeline gets both the most bytes to read and the test that decides, from the length alone,
// whether to read at all.
SourceReading PictureToScreen::Reading(const SourceFile&) const {
  return {static_cast<std::size_t>(kMostPictureFileBytes),
          PictureLengthCanBeRead};
}

std::variant<AttributedScreen, Rejection> PictureToScreen::Make(
    const SourceFile&, std::uint64_t length,
    std::span<const std::uint8_t> bytes) const {
  PictureScreen made = MakePictureScreen(length, bytes, options_);
  if (!made.screen) return std::move(made.rejection);
  return *made.screen;
}

}  // namespace morvane::convert
