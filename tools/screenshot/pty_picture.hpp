#pragma once

#include "screen_picture.hpp"
#include "support/pty_harness.hpp"

namespace morvane::screenshot {

// What the harness's terminal shows: characters, widths, and colours with
// reverse video applied. ANSI colours 0-15 get the PC palette of
// AnsiColour, 16-255 the usual 256-colour cube and greys; the default
// colours are light grey on black.
ScreenPicture PictureFromSession(const testing::PtySession& session);

}  // namespace morvane::screenshot
