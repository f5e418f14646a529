#include "app/file_conversion.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "app/build_files.hpp"
#include "app/picture_conversion.hpp"
#include "app/png_conversion.hpp"
#include "platform/signals.hpp"
#include "spectrum/bitmap_source.hpp"
#include "spectrum/screen_conversion.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/tape_image.hpp"
#include "text/display_text.hpp"
#include "text/pc_colours.hpp"
#include "ui/key_codes.hpp"

namespace morvane::app {
namespace {

// The message window's width.
constexpr int kWindowColumns = 80;

using spectrum::kDisplayFileSize;
using spectrum::kFullScreenSize;
using spectrum::SourceRecordCount;

// The message window's report.
class WindowReport final : public ConversionReport {
 public:
  // With a batch, the window is shown as its lines come, as often as the
  // batch says.
  WindowReport(text::Console& console, std::size_t screen_rows,
               const SourceFile& file, ListBatch* batch)
      : console_(console),
        screen_rows_(screen_rows),
        file_(file),
        batch_(batch) {}

  void Started() override {
    const int bottom = static_cast<int>(screen_rows_);
    console_.SetTextWindow(1, bottom - 4, kWindowColumns, bottom);
    console_.ClearWindow();
    WriteNameLine(kFileLabel, file_.Name(), file_.Ext());
    started_ = true;
  }
  void Rejected(const Rejection& rejection) override {
    if (!started_) Started();
    console_.SetForeground(text::kLightRed);
    if (const auto* failed = std::get_if<FailedSourceCheck>(&rejection)) {
      WriteLine(kRejectedText);
      console_.SetForeground(text::kLightGrey);
      console_.WriteNumber(failed->record_count);
      console_.WriteLineEnd();
      text::CheckIo(console_.Io());
    } else {
      const Refusal& refusal = std::get<Refusal>(rejection);
      WriteLine(text::ShowableText(AsSentence(refusal.reason)));
      console_.SetForeground(text::kLightGrey);
      // The window has room for the first detail; the command line tells
      // them all.
      if (!refusal.details.empty()) {
        WriteLine(text::ShowableText(FirstDetail(refusal)));
      }
    }
    WriteLine("Press any key.");
    ui::WaitKey(console_);
  }
  void Converting() override { WriteLine(kConvertingText); }
  // Every new file on one line, so that the window's four lines keep
  // "File : NAME" in view: "Saving : LOGO.scr, LOGO.tap". When the names whole
  // would not fit one row, the files after the first are named by their
  // extensions: "Saving : LONG NAME.scr, .tap"; and when more than two files
  // would not fit so either, all of them by their extensions under the
  // name's "File : " line: "Saving : .scr, .scr.zx0 (2,431 bytes), .tap".
  void Saving(std::span<const Output> outputs) override {
    const std::string name = text::ShowableText(file_.Name());
    std::string whole(kSavingLabel);
    std::string by_extension(kSavingLabel);
    std::string extensions_only(kSavingLabel);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const std::string extension =
          text::ShowableText(outputs[i].extension) + SizeNote(outputs[i]);
      if (i == 0) {
        by_extension.append(name);
      } else {
        whole.append(", ");
        by_extension.append(", ");
        extensions_only.append(", ");
      }
      whole.append(name).append(extension);
      by_extension.append(extension);
      extensions_only.append(extension);
    }
    // A line of the window's whole width would move the cursor to the next
    // row before its line end.
    const auto fits = [](const std::string& line) {
      return text::CellWidth(line) < kWindowColumns;
    };
    if (fits(whole)) {
      WriteLine(whole);
    } else if (fits(by_extension) || outputs.size() <= 2) {
      WriteLine(by_extension);
    } else {
      WriteLine(extensions_only);
    }
  }
  void Completed() override { WriteLine(kCompletedText); }

 private:
  void WriteLine(std::string_view text) {
    console_.WriteText(text);
    console_.WriteLineEnd();
    text::CheckIo(console_.Io());
    if (batch_ != nullptr) batch_->ShowIfDue(console_);
  }
  // Names come from the file system: shown so that no byte of them can act
  // on the console.
  void WriteNameLine(std::string_view label, std::string_view name,
                     std::string_view ext) {
    console_.WriteText(label);
    console_.WriteText(text::ShowableText(name));
    console_.WriteText(text::ShowableText(ext));
    console_.WriteLineEnd();
    text::CheckIo(console_.Io());
    if (batch_ != nullptr) batch_->ShowIfDue(console_);
  }

  text::Console& console_;
  std::size_t screen_rows_;
  const SourceFile& file_;
  ListBatch* batch_;
  bool started_ = false;
};

// The size test: one whole 6206-byte record, 6206 to 12411 bytes.
bool LengthCanBeAccepted(std::uint64_t length) {
  return SourceRecordCount(length) == 1;
}

}  // namespace

bool TakenAsScreenFile(std::string_view name,
                       const ConversionOptions& options) {
  if (!options.screens || name.size() < kScreenExtension.size()) return false;
  const std::string_view end =
      name.substr(name.size() - kScreenExtension.size());
  return std::equal(end.begin(), end.end(), kScreenExtension.begin(),
                    [](char a, char b) {
                      return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
                    });
}

ListBatch::ListBatch(std::function<Clock::time_point()> now)
    : now_(std::move(now)), last_shown_(now_()) {}

void ListBatch::ShowIfDue(text::Console& console) {
  const Clock::time_point now = now_();
  if (now - last_shown_ < kShowEvery) return;
  console.Present();
  last_shown_ = now;
}

std::string AsSentence(std::string_view reason) {
  std::string sentence(reason);
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
    sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  }
  sentence += '.';
  return sentence;
}

std::string FirstDetail(const Refusal& rejection) {
  if (rejection.details.empty()) return "";
  std::string first = rejection.details.front();
  if (rejection.details.size() > 1) {
    first += ", and " + std::to_string(rejection.details.size() - 1) + " more";
  }
  return AsSentence(first);
}

std::string TapeName(const SourceFile& source,
                     const ConversionOptions& options) {
  return options.tap_name.empty() ? spectrum::TapeNameFor(source.Name())
                                  : options.tap_name;
}

std::vector<Output> BitmapToScreen::Outputs(const SourceFile&) const {
  std::vector<Output> outputs;
  outputs.push_back({std::string(kScreenExtension), "screen file", {}});
  if (options_.tap) {
    outputs.push_back({std::string(kTapeExtension), "tape file", {}});
  }
  return outputs;
}

SourceReading BitmapToScreen::Reading(const SourceFile&) const {
  // Header offsets may point past byte 6206, so everything an accepted
  // source can hold is read.
  return {spectrum::kLongestAcceptedSource, LengthCanBeAccepted};
}

std::optional<Rejection> BitmapToScreen::Make(
    const SourceFile& source, std::uint64_t length,
    std::span<const std::uint8_t> bytes, std::span<Output> outputs) const {
  if (!LengthCanBeAccepted(length)) {
    return FailedSourceCheck{SourceRecordCount(length)};
  }
  // Judged by the bytes actually read: a file that shrank since its length
  // was taken is rejected with the count of what it holds.
  spectrum::SourceImage source_image;
  const spectrum::SourceCheck check =
      spectrum::PrepareSource(bytes, source_image);
  if (!check.Accepted()) return FailedSourceCheck{check.record_count};

  // The screen with its attributes; the .scr takes its first 6144 bytes
  // unless attributes were asked for, the tape always takes all of it.
  std::array<std::uint8_t, kFullScreenSize> full_screen;
  spectrum::ScreenImage screen_image;
  spectrum::ConvertScreen(source_image, screen_image);
  std::copy(screen_image.begin(), screen_image.end(), full_screen.begin());
  std::fill(full_screen.begin() + kDisplayFileSize, full_screen.end(),
            options_.attributes.value_or(spectrum::kPlainAttribute));
  const std::size_t screen_size =
      options_.attributes ? kFullScreenSize : kDisplayFileSize;
  outputs[0].bytes.assign(full_screen.begin(),
                          full_screen.begin() + screen_size);
  if (options_.tap) {
    outputs[1].bytes =
        spectrum::BuildTapeImage(TapeName(source, options_), full_screen);
  }
  return std::nullopt;
}

void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const SourceFile& file, const ConversionOptions& options,
                       ListBatch* batch) {
  // Marked files are converted one after another with no key wait between
  // them, where signals are otherwise noticed: an exit signal ends the
  // program before the next file, and Ctrl+Z suspends it here, the screen
  // shown as it is on resume.
  platform::ThrowIfExitRequested();
  if (platform::SuspendPending()) {
    console.HandleSessionEvents();
    console.Present();
  }

  WindowReport report(console, screen_rows, file, batch);
  ConversionRun alone;
  const RuleOfRun run_rule(options);
  const WithBuildFiles with_build_files(run_rule.Get(), options);
  const ScreenToPicture screens;
  const SourceRule& rule = TakenAsScreenFile(file.Path(), options)
                               ? static_cast<const SourceRule&>(screens)
                               : with_build_files;
  try {
    ConvertSource(file, rule, batch != nullptr ? batch->Run() : alone,
                  console.Io(), report);
  } catch (const text::FatalError& error) {
    // A file chosen in the list is opened by its name alone; the report
    // names it whole, so the user can tell which file failed.
    throw text::FatalError(error.code(), error.message(),
                           file.Reported(error.path()), error.address());
  }
}

}  // namespace morvane::app
