/*
 * Joins a virtual screen, a key source and an optional display. Drawing calls change only the
 * virtual screen; the display sees them at the next Present, which ReadKeyByte calls before it
 * waits for a key. Writes check the I/O status first, while cursor, colour and window calls go
 * through regardless.
 */
#include "text/console.hpp"

#include <string>

#include "text/utf8.hpp"

namespace morvane::text {
namespace {

constexpr int kColumns = 80;
constexpr std::uint8_t kCursorBlockPrefix = 0xE0;

}  // namespace

// The key source, display and status are held by reference or pointer, not owned, so they must
// outlive the console.
Console::Console(std::uint16_t screen_mode, KeySource& keys, Display* display,
                 IoStatus& io)
    : screen_mode_(screen_mode),
      screen_(kColumns, ScreenRows(screen_mode)),
      keys_(keys),
      display_(display),
      io_(io) {}

void Console::SetTextWindow(int left, int top, int right, int bottom) {
  screen_.SetTextWindow(left, top, right, bottom);
}

void Console::MoveCursor(int column, int row) {
  screen_.MoveCursor(column, row);
}

void Console::SetForeground(int colour) { screen_.SetForeground(colour); }

void Console::SetBackground(int colour) { screen_.SetBackground(colour); }

void Console::ClearWindow() { screen_.ClearWindow(); }

void Console::HideCursor() { screen_.HideCursor(); }

void Console::WriteText(std::string_view utf8) {
  if (io_.Pending()) return;
  screen_.WriteText(utf8);
}

void Console::WriteChar(char32_t ch) {
  if (io_.Pending()) return;
  // Invalid code points take the same path as invalid UTF-8.
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ch = kReplacementCharacter;
  }
  std::string text;
  AppendUtf8(text, ch);
  screen_.WriteText(text);
}

void Console::WriteNumber(std::int64_t number) {
  if (io_.Pending()) return;
  screen_.WriteNumber(number);
}

void Console::WriteLineEnd() {
  if (io_.Pending()) return;
  screen_.WriteLineEnd();
}

std::uint8_t Console::ReadKeyByte() {
  // The second byte of an extended key is handed out before anything is presented or waited for.
  if (scan_held_) {
    scan_held_ = false;
    return held_scan_;
  }
  Present();
  const PcKey key = keys_.WaitForKey();
  std::uint8_t character = key.character;
  // 0xE0 with scan 0x48 gives 0 and then 0x48; 0xE0 with scan 0 is returned as an ordinary
  // character.
  if (character == kCursorBlockPrefix && key.scan != 0) character = 0;
  if (character == 0) {
    scan_held_ = true;
    held_scan_ = key.scan;
  }
  return character;
}

bool Console::KeyWaiting() { return scan_held_ || keys_.KeyReady(); }

void Console::Present() {
  // Without a display, the bells and the record of changed rows stay with the screen.
  if (display_ == nullptr) return;
  display_->Present(screen_);
  if (const int bells = screen_.TakeBells(); bells > 0) display_->Ring(bells);
  // The display holds what it was shown; the next present need only look at
  // the rows written after this one.
  screen_.ForgetChanges();
}

}  // namespace morvane::text
