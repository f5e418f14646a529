#pragma once

#include <cstdint>
#include <memory>

#include "text/key_source.hpp"

namespace morvane::platform {

// The real terminal, through ncursesw: keys from it and the virtual screen
// shown on it. Constructing it enters the alternate screen with the cursor
// hidden; Close() or the destructor leaves the terminal as it was found
// (normal screen, cursor visible, modes restored). Only one may exist.
class Terminal : public text::KeySource, public text::Display {
 public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // 3 when the terminal has fewer than 50 rows, 259 otherwise; read at start.
  std::uint16_t ScreenMode() const;

  bool KeyReady() override;
  // Blocks until a key; redraws on resize; throws ExitRequested when an exit
  // signal arrives.
  text::PcKey WaitForKey() override;
  void Present(const text::TextScreen& screen) override;

  // Restores the terminal now; later calls, and the destructor, do nothing.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvane::platform
