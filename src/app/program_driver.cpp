#include "app/program_driver.hpp"

#include <cstddef>

#include "app/list_batch.hpp"
#include "app/window_report.hpp"
#include "convert/conversions_of_run.hpp"
#include "picture/picture_file.hpp"
#include "selector/dir_listing.hpp"
#include "selector/file_selector.hpp"
#include "selector/marked_queue.hpp"
#include "text/ascii_fallback.hpp"
#include "text/io_status.hpp"
#include "text/pc_colours.hpp"
#include "text/utf8.hpp"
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

namespace {

// Text for a character set that is not UTF-8: each letter with an accent as
// the letter alone (u, s, a for the farewell's u-ring, s-caron and a-acute),
// anything else that is not ASCII as its ASCII form.
std::string InAscii(std::string_view utf8) {
  std::string ascii;
  for (std::size_t i = 0; i < utf8.size();) {
    const text::DecodedChar decoded = text::DecodeUtf8(utf8, i);
    ascii += text::AsciiFallback(decoded.character);
    i += decoded.length;
  }
  return ascii;
}

// The code that sets PC colour `colour` on black: ANSI's bright half for a
// bright one where the terminal has sixteen, bold where it has eight.
std::string PcColourOnBlack(int colour, int colours) {
  // PC colour numbers put red in bit 2 and blue in bit 0; ANSI the other way.
  const int low = colour & 7;
  const int ansi = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  const bool bright = (colour & 8) != 0;
  std::string code = "\x1B[";
  if (bright && colours < 16) code += "1;";
  code += std::to_string((bright && colours >= 16 ? 90 : 30) + ansi);
  code += ";40m";
  return code;
}

constexpr std::string_view kAnsiReset = "\x1B[0m";

// `line` in `colour` on black, or as it is on a terminal without colours.
std::string InColour(std::string_view line, int colour, int colours) {
  if (colours <= 0 || line.empty()) return std::string(line);
  return PcColourOnBlack(colour, colours) + std::string(line) +
         std::string(kAnsiReset);
}

}  // namespace

std::string FarewellText(int colours, bool utf8) {
  const std::array<std::string, 3> lines = FarewellLines();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += InColour(utf8 ? lines[i] : InAscii(lines[i]), kFarewellColours[i],
                     colours);
    text += '\n';
  }
  return text;
}

std::string ReportInProgramColours(std::string_view report, int colours) {
  std::string text;
  while (!report.empty()) {
    const std::size_t end = report.find('\n');
    std::string_view line = report.substr(0, end);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    text += InColour(line, text::kLightGrey, colours);
    if (cr) text += '\r';
    if (end == std::string_view::npos) break;
    text += '\n';
    report.remove_prefix(end + 1);
  }
  return text;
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
