#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "text/key_decoder.hpp"
#include "text/key_source.hpp"

namespace morvane::platform {

// One key of a terminal description: its terminfo name ("kcuu1") and the
// bytes the terminal sends for it.
struct KeyCapability {
  std::string name;
  std::string sequence;
};

// The decoder's bindings for a description's keys, in its order: each key
// the program has a PC code for with that code, every other key with none,
// so that its sequence is read whole and ignored.
std::vector<text::KeyBinding> DescriptionBindings(
    const std::vector<KeyCapability>& capabilities);

// The keys from the terminal: the bytes read from `fd` as they come, decoded
// by the key decoder, with the time between them taken from the clock.
class KeyInput {
 public:
  KeyInput(int fd, const std::vector<text::KeyBinding>& description, bool utf8);

  // Reads every byte the terminal has sent so far, without waiting, and
  // counts the time since the last one: a held sequence whose key delay
  // has run out is decoded.
  void Read();
  // How long a wait may last at most before Read() must look again, for a
  // held sequence; -1 when nothing is held.
  int MillisecondsLeft() const { return decoder_.MillisecondsLeft(); }
  // The next key decoded; ignored sequences are skipped.
  std::optional<text::PcKey> NextKey();

 private:
  int fd_;
  text::KeyDecoder decoder_;
  // Up to where the time without a byte has been counted.
  std::chrono::steady_clock::time_point counted_;
};

}  // namespace morvane::platform
