#include "app/program_driver.hpp"

#include <cstddef>

#include "app/list_batch.hpp"
#include "app/window_report.hpp"
#include "convert/conversions_of_run.hpp"
#include "picture/picture_file.hpp"
#include "selector/dir_listing.hpp"
#include "selector/file_selector.hpp"
#include "selector/marked_queue.hpp"
#include "text/io_status.hpp"
#include "text/pc_colours.hpp"
#include "ui/yes_no_dialog.hpp"

namespace morvane::app {
namespace {

constexpr std::string_view kQuitTitle = " Morvane ";
constexpr std::string_view kQuitQuestion = "Do you want to quit this program ?";

// The selector's frame takes all rows but the message window's five, and the
// frame's own four rows.
constexpr std::size_t kRowsBesideList = 9;

}  // namespace

std::array<std::string, 3> FarewellLines() {
  return {
      "Program pro konverzi soubor\u016F BMP (256x192 1bit) na soubory typu "
      "SCR",
      "(ZX Spectrum monochrome 6144 byt\u016F) napsal TOBREK v dubnu roku "
      "2000.",
      "Nav\u0161tivte str\u00E1nku " + std::string(kAuthorAddress) + ".",
  };
}

void ShowFarewell(text::Console& console) {
  console.SetForeground(text::kLightGrey);
  console.SetBackground(text::kBlack);
  console.ClearWindow();
  const std::array<std::string, 3> lines = FarewellLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    console.SetForeground(kFarewellColours[i]);
    console.WriteText(lines[i]);
    console.WriteLineEnd();
    text::CheckIo(console.Io());
  }
  console.SetForeground(text::kLightGrey);
}

std::string_view ListMask(const convert::ConversionOptions& options) {
  static const std::string bitmaps =
      picture::EndingsMask(*picture::PictureFormatNamed("BMP"));
  static const std::string pictures = picture::PictureEndingsMask();
  static const std::string bitmaps_and_screens = bitmaps + ";*.scr";
  static const std::string pictures_and_screens = pictures + ";*.scr";
  if (options.mode == convert::PictureMode::kBitmap) {
    return options.screens ? bitmaps_and_screens : bitmaps;
  }
  return options.screens ? pictures_and_screens : pictures;
}

void RunProgramDriver(text::Console& console, selector::SelectorState& state,
                      const convert::ConversionOptions& options,
                      ListWatcher* watcher) {
  const std::size_t screen_rows =
      static_cast<std::size_t>(text::ScreenRows(console.ScreenMode()));
  const int last_row = static_cast<int>(screen_rows);
  console.SetTextWindow(1, 1, 80, last_row);
  console.SetForeground(text::kLightGrey);
  console.SetBackground(text::kBlack);
  console.ClearWindow();
  console.HideCursor();
  state.list_rows = screen_rows - kRowsBesideList;

  // Every conversion of the program's run goes as its options say.
  const convert::ConversionsOfRun conversions(options);
  std::string chosen;
  bool quit_requested = false;
  while (!quit_requested) {
    selector::FreeDirList(state);
    const std::string_view mask = ListMask(options);
    selector::ScanDirectory(state, mask);
    if (watcher != nullptr) watcher->ListShown(state);
    const std::size_t chosen_count =
        selector::RunFileSelector(state, console, mask, chosen);
    if (watcher != nullptr) watcher->ListLeft();
    if (chosen_count > 0) {
      ListBatch batch;
      std::size_t done = 0;
      do {
        if (watcher != nullptr && chosen_count > 1) {
          watcher->BatchFile(done, chosen_count, chosen);
        }
        ConvertChosenFile(console, screen_rows,
                          convert::SourceFile::InCurrentDirectory(chosen),
                          conversions, &batch);
        ++done;
      } while (selector::NextMarkedFile(state, chosen));
    } else {
      quit_requested = ui::AskYesNo(console, kQuitTitle, kQuitQuestion);
    }
    // The conversion runs leave the message window in force, the dialog its
    // box's window.
    console.SetTextWindow(1, 1, 80, last_row);
  }
  ShowFarewell(console);
}

}  // namespace morvane::app
