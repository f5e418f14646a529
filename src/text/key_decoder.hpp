#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/key_source.hpp"

namespace morvane::text {

// A sequence of bytes a terminal sends for one key, and the PC key it gives;
// no key for a key that is known (so read whole) but means nothing here.
struct KeyBinding {
  std::string sequence;
  std::optional<PcKey> key;
};

// What the decoder made of some bytes: a key, or a sequence read whole and
// ignored (a modified cursor key, an unknown escape sequence, Alt with a key
// that has no PC code, a character beyond code 255).
struct KeyEvent {
  std::string sequence;
  std::optional<PcKey> key;
};

// The terminal's bytes turned into PC keys: a state machine fed the bytes as
// they come and told how much time passes without one, so that it can be
// tested with no terminal and no clock.
//
// It knows the common CSI and SS3 forms of the cursor, editing, function and
// keypad keys in both keypad modes, and the bindings of the terminal's own
// description given to it; where both give a sequence the common form wins.
// An escape sequence nobody lists is read to its final byte and ignored.
// A sequence that could still grow into a longer one is held until its next
// byte comes, or until kKeyDelayMilliseconds pass without one: a lone Esc
// is then the Esc key, "ESC O" Alt+O, and anything else cut off is ignored.
class KeyDecoder {
 public:
  static constexpr int kKeyDelayMilliseconds = 25;

  // `description` lists the terminal description's keys, first ones first
  // where two give one sequence. `utf8`: whether the bytes are UTF-8 (the
  // locale's character set); otherwise each byte is one character.
  explicit KeyDecoder(const std::vector<KeyBinding>& description = {},
                      bool utf8 = true);

  // Takes bytes read from the terminal; the time without input starts again.
  void Feed(std::string_view bytes);
  // `milliseconds` more have passed without a byte.
  void Wait(int milliseconds);
  // How long a held sequence may still wait for its next byte, or -1 when
  // nothing is held.
  int MillisecondsLeft() const;

  // The next event decoded, in the order of the bytes; none when every byte
  // fed so far is decoded or held.
  std::optional<KeyEvent> Next();

 private:
  struct Step;
  void Decode(bool final);
  Step TableMatch(std::string_view bytes, bool final) const;
  Step DecodeOne(std::string_view bytes, bool final) const;
  Step AfterEsc(std::string_view bytes, bool final) const;
  Step Character(std::string_view bytes, bool final) const;

  std::vector<KeyBinding> bindings_;
  bool utf8_;
  std::string held_;
  int waited_ = 0;
  std::deque<KeyEvent> events_;
};

}  // namespace morvane::text
