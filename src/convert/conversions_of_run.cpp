#include "convert/conversions_of_run.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "convert/bitmap_conversion.hpp"
#include "convert/picture_conversion.hpp"
#include "convert/png_conversion.hpp"
#include "convert/screen_writers.hpp"

namespace morvane::convert {
namespace {

// The files a run makes of each screen, in the order they are reported:
// the .scr, the build's files made of it, then the tape.
Writers<spectrum::AttributedScreen> ScreenWritersOfRun(
    const ConversionOptions& options) {
  Writers<spectrum::AttributedScreen> writers;
  writers.push_back(
      std::make_unique<ScreenFileWriter>(ScreenFilesKeepAttributes(options)));
  // The include holds the file the build loads: the .zx0 when there is one.
  std::size_t loaded = 0;
  if (options.zx0) {
    writers.push_back(std::make_unique<Zx0Writer>(*options.zx0, loaded));
    loaded = writers.size() - 1;
  }
  if (options.include) {
    writers.push_back(
        std::make_unique<IncludeWriter>(*options.include, loaded));
  }
  if (options.tap)
    writers.push_back(std::make_unique<TapeWriter>(options.tap_name));
  return writers;
}

std::unique_ptr<const SourceRule> ScreenFilesIntoPictures(
    spectrum::Zx0Version zx0_version) {
  Writers<spectrum::ScreenPicture> writers;
  writers.push_back(std::make_unique<PngWriter>());
  return std::make_unique<Conversion<spectrum::ScreenPicture>>(
      std::make_unique<ScreenToPicture>(zx0_version), std::move(writers));
}

// Whether `name` ends in ".scr", in any case.
bool IsScreenFileName(std::string_view name) {
  if (name.size() < kScreenExtension.size()) return false;
  const std::string_view end =
      name.substr(name.size() - kScreenExtension.size());
  return std::equal(end.begin(), end.end(), kScreenExtension.begin(),
                    [](char a, char b) {
                      return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
                    });
}

}  // namespace

ConversionsOfRun::ConversionsOfRun(const ConversionOptions& options) {
  std::unique_ptr<const Rule<spectrum::AttributedScreen>> rule;
  if (options.mode == PictureMode::kBitmap) {
    sources_as_ = TakenAs::kBitmap;
    rule = std::make_unique<BitmapToScreen>(MonoAttribute(options));
  } else {
    sources_as_ = TakenAs::kPicture;
    rule = std::make_unique<PictureToScreen>(options);
  }
  sources_ = std::make_unique<Conversion<spectrum::AttributedScreen>>(
      std::move(rule), ScreenWritersOfRun(options));
  // A screen file is read as it is, never as a compressed one: only a
  // NAME.scr is taken as one.
  if (options.screens)
    screen_files_ = ScreenFilesIntoPictures(spectrum::Zx0Version::kV2);
}

ConversionsOfRun::ConversionsOfRun(spectrum::Zx0Version zx0_version)
    : sources_as_(TakenAs::kScreenFile),
      sources_(ScreenFilesIntoPictures(zx0_version)) {}

ConversionsOfRun ConversionsOfRun::ScreenFilesToPictures(
    spectrum::Zx0Version zx0_version) {
  return ConversionsOfRun(zx0_version);
}

SourceConversion ConversionsOfRun::For(const SourceFile& source) const {
  if (screen_files_ != nullptr && IsScreenFileName(source.Path())) {
    return {TakenAs::kScreenFile, *screen_files_};
  }
  return {sources_as_, *sources_};
}

}  // namespace morvane::convert
