#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>

#include "text/key_source.hpp"

namespace morvane::testing {

// Thrown when the program waits for a key the script does not have, so a test
// that expects the program to finish ends instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script is exhausted") {}
};

// A keyboard that plays back key codes: a code below 256 is an ordinary key,
// a larger one an extended key (scan code in the high byte).
class ScriptedKeys : public text::KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<std::uint16_t> codes) { Add(codes); }

  void Add(std::initializer_list<std::uint16_t> codes) {
    for (std::uint16_t code : codes) Add(code);
  }
  void Add(std::uint16_t code) {
    keys_.push_back({static_cast<std::uint8_t>(code & 0xFF),
                     static_cast<std::uint8_t>(code >> 8)});
  }
  // A raw key as the keyboard gives it, e.g. {0xE0, 0x48} for the cursor
  // block's Up, or {0, 0} for a key without a code.
  void AddRaw(text::PcKey key) { keys_.push_back(key); }

  std::size_t Remaining() const { return keys_.size(); }
  int Waits() const { return waits_; }

  bool KeyReady() override { return !keys_.empty(); }
  text::PcKey WaitForKey() override {
    ++waits_;
    if (keys_.empty()) throw ScriptExhausted();
    const text::PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<text::PcKey> keys_;
  int waits_ = 0;
};

}  // namespace morvane::testing
