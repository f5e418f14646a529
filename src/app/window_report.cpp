#include "app/window_report.hpp"

#include <string>
#include <string_view>
#include <variant>

#include "convert/rejection_text.hpp"
#include "platform/signals.hpp"
#include "text/display_text.hpp"
#include "text/pc_colours.hpp"
#include "ui/key_codes.hpp"

namespace morvane::app {
namespace {

// The message window's width.
constexpr int kWindowColumns = 80;

// The message window's report.
class WindowReport final : public convert::ConversionReport {
 public:
  // With a batch, the window is shown as its lines come, as often as the
  // batch says.
  WindowReport(text::Console& console, std::size_t screen_rows,
               const convert::SourceFile& file, ListBatch* batch)
      : console_(console),
        screen_rows_(screen_rows),
        file_(file),
        batch_(batch) {}

  void Started() override {
    const int bottom = static_cast<int>(screen_rows_);
    console_.SetTextWindow(1, bottom - 4, kWindowColumns, bottom);
    console_.ClearWindow();
    WriteNameLine(convert::kFileLabel, file_.Name(), file_.Ext());
  }
  void Rejected(const convert::Rejection& rejection) override {
    console_.SetForeground(text::kLightRed);
    if (const auto* failed =
            std::get_if<convert::FailedSourceCheck>(&rejection)) {
      WriteLine(convert::kRejectedText);
      console_.SetForeground(text::kLightGrey);
      console_.WriteNumber(failed->record_count);
      console_.WriteLineEnd();
      text::CheckIo(console_.Io());
    } else {
      const convert::Refusal& refusal = std::get<convert::Refusal>(rejection);
      WriteLine(text::ShowableText(convert::AsSentence(refusal.reason)));
      console_.SetForeground(text::kLightGrey);
      // The window has room for the first detail; the command line tells
      // them all.
      if (!refusal.details.empty()) {
        WriteLine(text::ShowableText(convert::FirstDetail(refusal)));
      }
    }
    WriteLine("Press any key.");
    ui::WaitKey(console_);
  }
  void Converting() override { WriteLine(convert::kConvertingText); }
  // Every new file on one line, so that the window's four lines keep
  // "File : NAME" in view: "Saving : LOGO.scr, LOGO.tap". When the names whole
  // would not fit one row, the files after the first are named by their
  // extensions: "Saving : LONG NAME.scr, .tap"; and when more than two files
  // would not fit so either, all of them by their extensions under the
  // name's "File : " line: "Saving : .scr, .scr.zx0 (2,431 bytes), .tap".
  void Saving(std::span<const convert::Output> outputs) override {
    const std::string name = text::ShowableText(file_.Name());
    std::string whole(convert::kSavingLabel);
    std::string by_extension(convert::kSavingLabel);
    std::string extensions_only(convert::kSavingLabel);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const std::string extension = text::ShowableText(outputs[i].extension) +
                                    convert::SizeNote(outputs[i]);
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
  void Completed() override { WriteLine(convert::kCompletedText); }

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
  const convert::SourceFile& file_;
  ListBatch* batch_;
};

}  // namespace

void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const convert::SourceFile& file,
                       const convert::ConversionsOfRun& conversions,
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
  convert::ConversionRun alone;
  try {
    convert::ConvertSource(file, conversions.For(file).rule,
                           batch != nullptr ? batch->Run() : alone,
                           console.Io(), report);
  } catch (const text::FatalError& error) {
    // A file chosen in the list is opened by its name alone; the report
    // names it whole, so the user can tell which file failed.
    throw text::FatalError(error.code(), error.message(),
                           file.Reported(error.path()), error.address());
  }
}

void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const convert::SourceFile& file,
                       const convert::ConversionOptions& options,
                       ListBatch* batch) {
  ConvertChosenFile(console, screen_rows, file,
                    convert::ConversionsOfRun(options), batch);
}

}  // namespace morvane::app
