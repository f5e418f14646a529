#pragma once

#include <cstdint>

namespace morvane::text {

// One key as a PC keyboard delivers it: an ordinary key's character code with
// scan 0, or character 0 (or 0xE0 for the separate cursor block) and a scan
// code for an extended key.
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
};

// Where keys come from: the terminal, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when WaitForKey would return at once. Never blocks.
  virtual bool KeyReady() = 0;
  // Blocks (in the operating system, using no CPU) until a key arrives.
  virtual PcKey WaitForKey() = 0;
  // Acts on what the session was asked meanwhile (a suspend, a resize) for
  // work that waits for no key; WaitForKey does it itself. A source without
  // a session has nothing to do.
  virtual void HandleSessionEvents() {}
};

// Where the virtual screen is shown. The console presents it before every
// wait for a key and the program before it exits.
class TextScreen;
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(const TextScreen& screen) = 0;
  // Sounds the bells rung on the screen since the last present.
  virtual void Ring(int /*bells*/) {}
};

}  // namespace morvane::text
