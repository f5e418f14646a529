#pragma once

#include <cstdint>

#include "text/console.hpp"

namespace morvane::ui {

// An ordinary key's character code (1-255), or an extended key's scan code
// times 256. 0 means no key.
using KeyCode = std::uint16_t;

inline constexpr KeyCode kKeyNone = 0;
inline constexpr KeyCode kKeyEnter = 13;
inline constexpr KeyCode kKeyEsc = 27;
inline constexpr KeyCode kKeySpace = 32;
inline constexpr KeyCode kKeyStar = 42;
inline constexpr KeyCode kKeyPlus = 43;
inline constexpr KeyCode kKeyMinus = 45;
inline constexpr KeyCode kKeyHome = 0x4700;
inline constexpr KeyCode kKeyUp = 0x4800;
inline constexpr KeyCode kKeyPgUp = 0x4900;
inline constexpr KeyCode kKeyLeft = 0x4B00;
inline constexpr KeyCode kKeyRight = 0x4D00;
inline constexpr KeyCode kKeyEnd = 0x4F00;
inline constexpr KeyCode kKeyDown = 0x5000;
inline constexpr KeyCode kKeyPgDn = 0x5100;
inline constexpr KeyCode kKeyInsert = 0x5200;

// Waits for a key and returns its code, never 0. Both bytes of an extended
// key are read in the same call. The wait blocks in the operating system.
KeyCode WaitKey(text::Console& console);

// The code of a key that is already waiting, or 0 at once.
KeyCode PollKey(text::Console& console);

}  // namespace morvane::ui
