#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "text/key_source.hpp"
#include "text/side_display.hpp"

namespace morvane::platform {

// The real terminal: keys from it and the virtual screen shown on it, each
// the work of a room of its own (terminal_keys, terminal_frame,
// terminal_capabilities, terminal_session), which reach ncursesw through
// curses_screen alone. Constructing it enters the alternate screen with the
// cursor hidden, or throws std::runtime_error with a line for the user;
// Close() or the destructor leaves the terminal as it was found (normal
// screen, cursor visible, modes restored). Only one may exist.
class Terminal : public text::KeySource,
                 public text::Display,
                 public text::SideDisplay {
 public:
  // `terminal_colours`: the list in the terminal's own sixteen colours,
  // its theme's, where it could show the PC's own.
  explicit Terminal(bool terminal_colours = false);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // 3 when the terminal has fewer than 50 rows, 259 otherwise; read at start.
  std::uint16_t ScreenMode() const;
  // What the terminal's description (and NO_COLOR) allow, as found at
  // start and kept after Close(), for what is written on the normal screen
  // then: 16 for the bright colours, 8 for eight (brightness as bold), 0 for
  // none; and whether the locale's character set is UTF-8.
  int Colours() const;
  bool Utf8() const;

  bool KeyReady() override;
  // Blocks until a key, handling the session's events meanwhile.
  text::PcKey WaitForKey() override;
  // Throws ExitRequested when an exit signal has arrived; takes a pending
  // Ctrl+Z (suspends, and draws the screen again on resume) and a resize.
  void HandleSessionEvents() override;
  // Draws, and only draws.
  void Present(const text::TextScreen& screen) override;
  // Sounds the bells the screen rang.
  void Ring(int bells) override;

  // The area beside the 80 columns, for a wide terminal.
  int SideColumns() override;
  int SideRows() override;
  text::PreviewGlyphs SideGlyphs() override;
  bool SideColours() override;
  void SetPicturePalette(const text::PicturePalette& palette) override;
  void PresentSide(const text::TextScreen& side) override;
  // Called each time WaitForKey is about to block with no key waiting,
  // after the screen was presented, and again after a resize: work that can
  // wait until the user pauses. It gives the milliseconds after which it
  // wants to be called again though no key came, or -1 for not before a
  // key; a key never waits for it. An empty hook removes it.
  void SetIdleHook(std::function<int()> hook);

  // Restores the terminal now; later calls, and the destructor, do nothing.
  void Close();
  // After Close(): on a terminal without an alternate screen, where the
  // program's last screen is still shown, clears it, so that what is
  // written next (the farewell, the fatal report) stands alone at the top.
  void ClearLeftScreen();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvane::platform
