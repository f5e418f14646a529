#pragma once

#include <string_view>

#include "text/console.hpp"

namespace morvane::ui {

// Paints a framed box over screen rows 9 to 15 with `title` in its top border,
// `question` inside and the buttons " Yes " and " No ", and waits for the
// answer: Left and Right switch buttons, Enter and Space confirm, Esc answers
// No. " No " is selected at first. Returns true for Yes.
//
// The longer text may have at most 74 characters. On return the box stays on
// the screen, the output window is still the box's window and the colours are
// light grey on black; nothing under the box is restored.
bool AskYesNo(text::Console& console, std::string_view title,
              std::string_view question);

}  // namespace morvane::ui
