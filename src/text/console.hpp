#pragma once

#include <cstdint>
#include <string_view>

#include "text/io_status.hpp"
#include "text/key_source.hpp"
#include "text/text_screen.hpp"

namespace morvane::text {

// ScreenMode values: 3 is 80 x 25 colour text; 259 is the 50-row layout.
inline constexpr std::uint16_t kScreenMode25Rows = 3;
inline constexpr std::uint16_t kScreenMode50Rows = 259;

// The number of text rows a screen mode shows: 25, or 50 for any other mode.
constexpr int ScreenRows(std::uint16_t screen_mode) {
  return screen_mode == kScreenMode25Rows ? 25 : 50;
}

// The PC text console the program draws on and reads keys from: the virtual
// screen, the keyboard's byte protocol and the pending I/O error that makes
// writes do nothing. It is the one object the upper layers draw through.
class Console {
 public:
  // The screen is 80 x 25 for kScreenMode25Rows and 80 x 50 otherwise.
  // `display` may be null (tests read the screen directly).
  Console(std::uint16_t screen_mode, KeySource& keys, Display* display,
          IoStatus& io);

  std::uint16_t ScreenMode() const { return screen_mode_; }
  TextScreen& Screen() { return screen_; }
  const TextScreen& Screen() const { return screen_; }
  IoStatus& Io() { return io_; }

  void SetTextWindow(int left, int top, int right, int bottom);
  void MoveCursor(int column, int row);
  void SetForeground(int colour);
  void SetBackground(int colour);
  void ClearWindow();
  void HideCursor();
  // Writes do nothing while an I/O error is pending.
  void WriteText(std::string_view utf8);
  void WriteChar(char32_t ch);
  void WriteNumber(std::int64_t number);
  void WriteLineEnd();

  // The keyboard's byte protocol: an ordinary key's character code, or 0 for
  // an extended key whose scan code the next call returns. 0xE0 with a scan
  // code counts as 0. Presents the screen before it blocks.
  std::uint8_t ReadKeyByte();
  // True while a byte can be read at once, including a held-back scan code.
  bool KeyWaiting();

  // Shows the screen now (before exit, or before long work), and sounds
  // the bells rung since the last time.
  void Present();
  // Lets the key source's session act on a suspend or a resize asked for
  // during work that waits for no key.
  void HandleSessionEvents() { keys_.HandleSessionEvents(); }

 private:
  std::uint16_t screen_mode_;
  TextScreen screen_;
  KeySource& keys_;
  Display* display_;
  IoStatus& io_;
  bool scan_held_ = false;
  std::uint8_t held_scan_ = 0;
};

}  // namespace morvane::text
