/*
 * Turns what lies behind a name in the list into preview content: a drawn screen with its form
 * texts, or lines that say why there is none. A file enters through OfFile, which looks up its
 * conversion, peeks at it within that conversion's reading limits and passes the result to
 * PreviewOfPeek. From there the screen-file flag and the picture mode lead to one of three
 * converters. Directories take a shorter path that ends in a count. The free functions keep no
 * state of their own; the options and the mask live in ConversionPreviews.
 */
#include "preview/source_preview.hpp"

#include "convert/conversion_pipeline.hpp"
#include "convert/picture_conversion.hpp"
#include "convert/png_conversion.hpp"
#include "convert/rejection_text.hpp"
#include "preview/screen_preview.hpp"
#include "spectrum/colour_words.hpp"
#include "spectrum/screen_conversion.hpp"
#include "spectrum/screen_picture.hpp"
#include "spectrum/source_form.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::preview {
namespace {

// A directory with more entries than this is not counted: reading it could
// keep the list waiting.
constexpr std::size_t kMostEntriesCounted = 4096;

using spectrum::ConvertScreen;
using spectrum::PrepareSource;
using spectrum::ScreenImage;
using spectrum::SourceCheck;
using spectrum::SourceImage;
using text::Plural;

// The lines are taken by value so that a vector built by the caller can be moved all the way into
// the content.
PreviewContent TextPreview(std::vector<PreviewLine> lines) {
  PreviewContent content;
  content.lines = std::move(lines);
  return content;
}

}  // namespace

PreviewContent PreviewOfSource(std::uint64_t length,
                               std::span<const std::uint8_t> bytes,
                               const convert::ConversionOptions& options) {
  SourceImage source;
  // The check decides whether `source` goes on to ConvertScreen, and it is kept because the form
  // texts are made from it too.
  const SourceCheck check = PrepareSource(length, bytes, source);
  if (!check.Accepted()) {
    // `length` is the size of the whole file and `bytes` what was read of it. The reason gets
    // both, since they differ when only the beginning was read.
    return TextPreview(
        {{std::string(convert::kRejectedText), kRejectionAttribute},
         {spectrum::RejectionReason(check, length, bytes.size()),
          kRejectionAttribute}});
  }
  ScreenImage screen;
  ConvertScreen(source, screen);
  PreviewContent content;
  content.has_picture = true;
  content.picture = PictureOfScreen(screen);
  content.form = spectrum::SourceForm(check);
  content.short_form = spectrum::ShortSourceForm(check);
  // The plain attributes keep the preview as it always was, key and all.
  if (options.attributes && *options.attributes != spectrum::kPlainAttribute) {
    // The option is one byte for the whole picture, so it is repeated to the size of an attribute
    // file, the layout in which GiveScreenColours takes colours.
    const std::vector<std::uint8_t> attributes(spectrum::kAttributeFileSize,
                                               *options.attributes);
    // The last argument is false for colours that come from a conversion, here and in
    // PreviewOfPicture, and true for those found in a screen file.
    GiveScreenColours(content, attributes, false);
  }
  return content;
}

// Takes no options because nothing is converted: the file already holds a screen, which is split
// into its parts and drawn.
PreviewContent PreviewOfScreenFile(std::uint64_t length,
                                   std::span<const std::uint8_t> bytes) {
  // Judged by the bytes read, as the conversion judges them.
  const std::optional<spectrum::ScreenFileParts> parts =
      spectrum::SplitScreenFile(bytes);
  if (!parts) {
    // The verdict rests on the bytes read, but the message gives `length`, so a file read only in
    // part is still described by its full size.
    return TextPreview(
        {{convert::AsSentence(convert::kNotAScreenFile), kRejectionAttribute},
         {"It has " + Plural(length, "byte.", "bytes.")}});
  }
  PreviewContent content;
  content.has_picture = true;
  // The fixed-size first<> requires at least kDisplayFileSize bytes, so this relies on
  // SplitScreenFile not returning a shorter display part.
  content.picture =
      PictureOfScreen(parts->display.first<spectrum::kDisplayFileSize>());
  const spectrum::ScreenFileForm form =
      spectrum::ScreenFileFormOf(*parts, bytes.size());
  content.form = form.form;
  content.short_form = form.short_form;
  // Without an attribute part the picture stays as PictureOfScreen made it.
  if (!parts->attributes.empty()) {
    GiveScreenColours(content, parts->attributes, true);
  }
  return content;
}

PreviewContent PreviewOfPicture(std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                const convert::ConversionOptions& options) {
  convert::PictureScreen made =
      convert::MakePictureScreen(length, bytes, options);
  if (!made.screen) {
    std::vector<PreviewLine> lines = {
        {convert::AsSentence(made.rejection.reason), kRejectionAttribute}};
    // FirstDetail is asked only when there are details; a rejection without them becomes a single
    // line.
    if (!made.rejection.details.empty()) {
      lines.push_back(
          {convert::FirstDetail(made.rejection), kRejectionAttribute});
    }
    return TextPreview(std::move(lines));
  }
  PreviewContent content;
  content.has_picture = true;
  content.picture = PictureOfScreen(made.screen->display);
  content.form = made.form;
  // Keeps the form up to its first comma: "a, b" gives "a". Without a comma find returns npos, and
  // substr then keeps the whole text.
  content.short_form = made.form.substr(0, made.form.find(','));
  // A monochrome screen written without attributes has no colours to show.
  if (options.mode != convert::PictureMode::kMono || options.attributes) {
    // Here it counts whether attributes were given at all: a monochrome screen with the plain
    // attributes still gets its colours, unlike in PreviewOfSource.
    GiveScreenColours(content, made.screen->attributes, false);
  }
  return content;
}

// Tests in a fixed order: first the error, then whether the file is regular. In both halves the
// screen-file flag comes before the picture mode, so a screen file is treated as one even when the
// options ask for a picture mode.
PreviewContent PreviewOfPeek(const platform::FilePeek& peek,
                             const std::string& shown_name,
                             const convert::ConversionOptions& options,
                             bool screen_file) {
  using platform::FileForm;
  if (peek.error != 0) {
    return TextPreview(
        {{shown_name},
         {text::IoErrorMessage(text::IoErrorFromErrno(peek.error))}});
  }
  if (peek.form == FileForm::kRegular) {
    if (screen_file) {
      return PreviewOfScreenFile(peek.identity.size, peek.bytes);
    }
    if (options.mode != convert::PictureMode::kBitmap) {
      return PreviewOfPicture(peek.identity.size, peek.bytes, options);
    }
    return PreviewOfSource(peek.identity.size, peek.bytes, options);
  }
  const std::string what = convert::WhatFileIs(peek.form);
  // Such a file has no length, so the conversion rejects it; it is never
  // read here, where reading could wait for ever or never end.
  if (screen_file) {
    return TextPreview(
        {{convert::AsSentence(convert::kNotAScreenFile), kRejectionAttribute},
         {"It is " + what + ", not a regular file, and is not read.",
          kRejectionAttribute}});
  }
  if (options.mode != convert::PictureMode::kBitmap) {
    return TextPreview(
        {{convert::AsSentence(convert::NotARegularPicture(peek.form)),
          kRejectionAttribute}});
  }
  return TextPreview(
      {{std::string(convert::kRejectedText), kRejectionAttribute},
       {"It is " + what + ", not a regular file, and is not read.",
        kRejectionAttribute}});
}

PreviewContent PreviewOfDirectory(const std::string& path,
                                  std::string_view list_mask,
                                  const convert::ConversionOptions& options) {
  const std::optional<std::size_t> count =
      platform::CountListedFiles(path, list_mask, kMostEntriesCounted);
  // A missing count differs from zero: a directory without matching files still gets its line,
  // while no count leaves the content empty.
  if (!count) return {};
  // The wording follows the same two options that decide what is listed, so a change to one has to
  // be matched in the other.
  if (options.mode != convert::PictureMode::kBitmap) {
    return TextPreview(
        {{options.screens ? Plural(*count, "picture or screen file",
                                   "pictures and screen files")
                          : Plural(*count, "picture", "pictures")}});
  }
  if (options.screens) {
    return TextPreview(
        {{Plural(*count, ".bmp or .scr file", ".bmp and .scr files")}});
  }
  return TextPreview({{Plural(*count, ".bmp file", ".bmp files")}});
}

ConversionPreviews::ConversionPreviews(
    const convert::ConversionOptions& options, std::string list_mask)
    : options_(options),
      list_mask_(std::move(list_mask)),
      conversions_(options) {}

// The conversion must be found before the peek, because its rule sets how many bytes may be read
// and which lengths are accepted. The same lookup then decides whether the bytes are previewed as
// a screen file.
FileRead ConversionPreviews::OfFile(const std::string& name) {
  // Read as its conversion reads it: a screen file, say, only when its size
  // is a screen's, at most 7,040 bytes.
  const convert::SourceFile source(name);
  const convert::SourceConversion conversion = conversions_.For(source);
  const convert::SourceReading reading = conversion.rule.Reading(source);
  const platform::FilePeek peek =
      platform::PeekFile(name, reading.most_bytes, reading.length_accepted);
  FileRead read;
  read.content =
      PreviewOfPeek(peek, text::ShowableText(name), options_,
                    conversion.taken_as == convert::TakenAs::kScreenFile);
  // The identity is passed on only for a regular file read without error; otherwise it stays as
  // FileRead starts out.
  if (peek.error == 0 && peek.form == platform::FileForm::kRegular) {
    read.identity = peek.identity;
  }
  return read;
}

PreviewContent ConversionPreviews::OfDirectory(const std::string& name) {
  return PreviewOfDirectory(name, list_mask_, options_);
}

}  // namespace morvane::preview
