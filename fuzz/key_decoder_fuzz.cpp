// Fuzzes the key decoder with bytes as a terminal sends them and the time
// that passes between them. The first input byte picks the character set
// (bit 0: not UTF-8) and whether the Linux console's description is given
// (bit 1); the rest is a script of steps, each a length byte L and then:
// for L below 0xC0, the next L % 32 + 1 bytes fed at once; otherwise a wait
// of L - 0xC0 milliseconds.
//
// Invariants: every byte fed comes out in exactly one event, in order, and
// once the key delay has passed nothing is held; no event is empty; an
// extended key has a scan code; a character beyond code 255 is never a
// key; and, as long as no wait reached the key delay, the events are the
// same as for all the bytes fed at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/key_decoder.hpp"

namespace morvane::text {
namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "key decoder invariant broken: %s\n", what);
  std::abort();
}

const std::vector<KeyBinding>& LinuxDescription() {
  static const std::vector<KeyBinding> description = {
      {"\x1B[A", PcKey{0, 0x48}}, {"\x1B[1~", PcKey{0, 0x47}},
      {"\x1B[G", PcKey{0, 0x4C}}, {"\x7F", PcKey{'\b', 0}},
      {"\x1B\t", PcKey{0, 0x0F}}, {"\x1B[[A", PcKey{0, 0x3B}},
      {"\x1B[25~", std::nullopt}, {"\x1A", std::nullopt},
  };
  return description;
}

// Takes the decoder's events, checking each, and appends them.
void TakeEvents(KeyDecoder& decoder, std::vector<KeyEvent>& events,
                std::string& bytes) {
  while (auto event = decoder.Next()) {
    Require(!event->sequence.empty(), "an event has bytes");
    if (event->key && event->key->character == 0) {
      Require(event->key->scan != 0, "an extended key has a scan code");
    }
    bytes += event->sequence;
    events.push_back(std::move(*event));
  }
}

bool SameEvents(const std::vector<KeyEvent>& a,
                const std::vector<KeyEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].sequence != b[i].sequence ||
        a[i].key.has_value() != b[i].key.has_value()) {
      return false;
    }
    if (a[i].key && (a[i].key->character != b[i].key->character ||
                     a[i].key->scan != b[i].key->scan)) {
      return false;
    }
  }
  return true;
}

void FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool utf8 = (data[0] & 1) == 0;
  const std::vector<KeyBinding> none;
  const std::vector<KeyBinding>& description =
      (data[0] & 2) != 0 ? LinuxDescription() : none;

  KeyDecoder decoder(description, utf8);
  std::vector<KeyEvent> events;
  std::string fed, decoded;
  bool timed_out = false;
  for (std::size_t i = 1; i < size;) {
    const std::uint8_t step = data[i++];
    if (step >= 0xC0) {
      const int milliseconds = step - 0xC0;
      const int left = decoder.MillisecondsLeft();
      if (left >= 0 && milliseconds > 0 && milliseconds >= left) {
        timed_out = true;
      }
      decoder.Wait(milliseconds);
    } else {
      const std::size_t length = std::min<std::size_t>(step % 32 + 1, size - i);
      const std::string bytes(reinterpret_cast<const char*>(data + i), length);
      i += length;
      fed += bytes;
      decoder.Feed(bytes);
      Require(decoder.MillisecondsLeft() <= KeyDecoder::kKeyDelayMilliseconds,
              "a held sequence waits the key delay at most");
    }
    TakeEvents(decoder, events, decoded);
    Require(fed.compare(0, decoded.size(), decoded) == 0,
            "events give the bytes fed, in order");
  }
  decoder.Wait(KeyDecoder::kKeyDelayMilliseconds);
  TakeEvents(decoder, events, decoded);
  Require(decoded == fed, "after the key delay every byte is decoded");
  Require(decoder.MillisecondsLeft() == -1, "after the key delay none is held");

  for (const KeyEvent& event : events) {
    if (!event.key || event.key->scan != 0) continue;
    // A character key is one byte, a keypad key's sequence, or one UTF-8
    // character of at most 255.
    if (event.sequence.size() > 1 && event.sequence[0] != '\x1B') {
      Require(utf8 && event.sequence.size() == 2 &&
                  static_cast<unsigned char>(event.sequence[0]) <= 0xC3,
              "a character key is a character of at most 255");
    }
  }

  if (!timed_out) {
    KeyDecoder at_once(description, utf8);
    at_once.Feed(fed);
    at_once.Wait(KeyDecoder::kKeyDelayMilliseconds);
    std::vector<KeyEvent> again;
    std::string bytes;
    TakeEvents(at_once, again, bytes);
    Require(SameEvents(events, again),
            "bytes fed in pieces give what they give at once");
  }
}

}  // namespace
}  // namespace morvane::text

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  morvane::text::FuzzOne(data, size);
  return 0;
}
