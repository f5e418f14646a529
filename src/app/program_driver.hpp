#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/conversion_options.hpp"
#include "selector/dir_list.hpp"
#include "selector/list_watcher.hpp"
#include "text/console.hpp"
#include "text/pc_colours.hpp"

namespace morvane::app {

// The author's web page, named in the farewell's third line.
inline constexpr std::string_view kAuthorAddress = "www.example.org/morvane";

// The mask of the list that converts with `options`: the files it shows
// besides the directories, bitmaps (BMP), or with --colour and --mono every
// picture the conversions read; with --screens screen files too.
std::string_view ListMask(const convert::ConversionOptions& options);

// Colours of the farewell lines: yellow, yellow, light cyan.
inline constexpr std::array<int, 3> kFarewellColours = {
    text::kYellow, text::kYellow, text::kLightCyan};

// The three farewell lines, without line ends.
std::array<std::string, 3> FarewellLines();

// The farewell as the normal screen shows it once the program's terminal
// is closed, for a terminal of `colours` (16: the bright colours; 8: the
// bright ones as bold; 0: none): each line in its colour on the black the
// program cleared with, so that it reads on a light background too; in
// ASCII where the locale is not UTF-8.
std::string FarewellText(int colours, bool utf8);

// `report` (lines ended by CR LF) the same way, in the program's light grey
// on black: each line that holds text, its line end left outside.
std::string ReportInProgramColours(std::string_view report, int colours);

// Clears the whole screen light grey on black and writes the farewell lines in
// their colours on rows 1 to 3, leaving the cursor at the start of row 4.
void ShowFarewell(text::Console& console);

using selector::ListWatcher;

// The interactive program on `console`: the selector, the conversions and the
// quit question, until the user answers Yes; then the farewell. `options`
// hold for every conversion. `watcher`, when given, is told when the list is
// shown and left.
void RunProgramDriver(text::Console& console, selector::SelectorState& state,
                      const convert::ConversionOptions& options = {},
                      ListWatcher* watcher = nullptr);

}  // namespace morvane::app
