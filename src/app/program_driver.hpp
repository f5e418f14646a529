#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.hpp"
#include "selector/dir_list.hpp"

namespace morvane::app {

// The author's web page, named in the farewell's third line.
inline constexpr std::string_view kAuthorAddress = "www.example.org/morvane";

// Colours of the farewell lines: yellow, yellow, light cyan.
inline constexpr std::array<int, 3> kFarewellColours = {14, 14, 11};

// The number of text rows in use: 25 for the 25-row mode, 50 for any other.
std::size_t ScreenRowsFor(std::uint16_t screen_mode);

// The three farewell lines, without line ends.
std::array<std::string, 3> FarewellLines();

// Clears the whole screen light grey on black and writes the farewell lines in
// their colours on rows 1 to 3, leaving the cursor at the start of row 4.
void ShowFarewell(platform::Console& console);

// The interactive program on `console`: the selector, the conversions and the
// quit question, until the user answers Yes; then the farewell.
void RunProgramDriver(platform::Console& console,
                      selector::SelectorState& state);

}  // namespace morvane::app
