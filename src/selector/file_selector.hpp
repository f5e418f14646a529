#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "selector/dir_list.hpp"
#include "text/console.hpp"
#include "ui/key_codes.hpp"

namespace morvane::selector {

// Width of the name column, in screen cells.
inline constexpr int kNameCells = 47;

// The program's main screen: the framed list of the current directory, on
// rows 1 to list_rows + 4 of a console whose window is the whole screen. The
// user moves the bar, marks files and enters directories until Esc (a cancel:
// the result is 0) or Enter or Space on a file (a choice: the result is the
// number of chosen files and `chosen_name` names the first). An empty list
// returns at once with a cancel and draws nothing. The colours are light
// grey on black on return.
std::size_t RunFileSelector(SelectorState& state, text::Console& console,
                            std::string_view mask, std::string& chosen_name);

// One key's effect while the selector runs; true when it ends the selector.
// Keys the selector does not use change and draw nothing.
bool HandleSelectorKey(SelectorState& state, text::Console& console,
                       std::string_view mask, ui::KeyCode key,
                       std::string& chosen_name);

// The frame: the borders, the title row and the empty list rows.
void DrawFrame(const SelectorState& state, text::Console& console);

// The title row's texts and every list row, from state.top_index.
void DrawList(const SelectorState& state, text::Console& console);

// The 76-character row that shows an entry: the name fitted to 47 cells, then
// the size, date and time columns, each after a "│". No character of the name
// can act as a control.
std::string EntryRowText(const DirEntry& entry, const EntryColumns& columns);

// The 77-character row below the end of the list, which carries the column
// lines down to the bottom border.
std::string BlankRowText();

}  // namespace morvane::selector
