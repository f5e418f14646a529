#include "ui/key_codes.hpp"

namespace morvane::ui {
namespace {

KeyCode ReadOneKey(text::Console& console) {
  const std::uint8_t low = console.ReadKeyByte();
  // An extended key arrives as 0 and then its scan code, held back by the
  // console; take both now so nothing of the key is left for the next read.
  const std::uint8_t high = low == 0 ? console.ReadKeyByte() : 0;
  return static_cast<KeyCode>(high * 256 + low);
}

}  // namespace

KeyCode WaitKey(text::Console& console) {
  // ReadKeyByte blocks until a key arrives, so this loop only repeats for
  // keys that carry no code at all (0 followed by scan code 0).
  for (;;) {
    if (const KeyCode code = ReadOneKey(console); code != kKeyNone) {
      return code;
    }
  }
}

KeyCode PollKey(text::Console& console) {
  if (!console.KeyWaiting()) return kKeyNone;
  return ReadOneKey(console);
}

}  // namespace morvane::ui
