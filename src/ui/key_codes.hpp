#pragma once

#include <cstdint>

#include "text/console.hpp"
#include "text/pc_keys.hpp"

namespace morvane::ui {

// An ordinary key's character code (1-255), or an extended key's scan code
// times 256. 0 means no key.
using KeyCode = std::uint16_t;

// The code a PC key is read as.
constexpr KeyCode CodeOf(text::PcKey key) {
  return key.character != 0 ? key.character
                            : static_cast<KeyCode>(key.scan << 8);
}

inline constexpr KeyCode kKeyNone = 0;
inline constexpr KeyCode kKeyEnter = CodeOf(text::kEnterKey);
inline constexpr KeyCode kKeyEsc = CodeOf(text::kEscKey);
inline constexpr KeyCode kKeySpace = ' ';
inline constexpr KeyCode kKeyStar = '*';
inline constexpr KeyCode kKeyPlus = '+';
inline constexpr KeyCode kKeyMinus = '-';
inline constexpr KeyCode kKeyHome = CodeOf(text::kHomeKey);
inline constexpr KeyCode kKeyUp = CodeOf(text::kUpKey);
inline constexpr KeyCode kKeyPgUp = CodeOf(text::kPgUpKey);
inline constexpr KeyCode kKeyLeft = CodeOf(text::kLeftKey);
inline constexpr KeyCode kKeyRight = CodeOf(text::kRightKey);
inline constexpr KeyCode kKeyEnd = CodeOf(text::kEndKey);
inline constexpr KeyCode kKeyDown = CodeOf(text::kDownKey);
inline constexpr KeyCode kKeyPgDn = CodeOf(text::kPgDnKey);
inline constexpr KeyCode kKeyInsert = CodeOf(text::kInsertKey);

// Waits for a key and returns its code, never 0. Both bytes of an extended
// key are read in the same call. The wait blocks in the operating system.
KeyCode WaitKey(text::Console& console);

// The code of a key that is already waiting, or 0 at once.
KeyCode PollKey(text::Console& console);

}  // namespace morvane::ui
