#include "text/key_decoder.hpp"

#include <algorithm>
#include <cstdint>

#include "text/pc_keys.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

constexpr char kEsc = '\x1B';

bool IsParameterByte(char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(char byte) { return byte >= 0x40 && byte <= 0x7E; }

// The length a UTF-8 sequence with this lead byte has, or 0 for a byte that
// cannot lead one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

// What the bytes at the start of the held input are: not known yet (more
// may come), not of this kind, or `length` bytes giving `key` (none: ignored),
// followed by a second Esc for an Esc that came with another.
struct KeyDecoder::Step {
  enum class Status { kNeedMore, kNone, kDone };
  Status status = Status::kNone;
  std::size_t length = 0;
  std::optional<PcKey> key;
  bool second_esc = false;

  static Step NeedMore() { return {Status::kNeedMore, 0, std::nullopt, false}; }
  static Step None() { return {}; }
  static Step Done(std::size_t length, std::optional<PcKey> key) {
    return {Status::kDone, length, key, false};
  }
};

KeyDecoder::KeyDecoder(const std::vector<KeyBinding>& description, bool utf8)
    : utf8_(utf8) {
  for (const CommonForm& form : kCommonForms) {
    bindings_.push_back({std::string(form.sequence), form.key});
  }
  for (const KeyBinding& binding : description) {
    if (binding.sequence.empty()) continue;
    const bool known = std::any_of(
        bindings_.begin(), bindings_.end(),
        [&](const KeyBinding& b) { return b.sequence == binding.sequence; });
    if (!known) bindings_.push_back(binding);
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  held_ += bytes;
  waited_ = 0;
  Decode(false);
}

void KeyDecoder::Wait(int milliseconds) {
  if (held_.empty() || milliseconds <= 0) return;
  waited_ += milliseconds;
  if (waited_ >= kKeyDelayMilliseconds) {
    Decode(true);
    waited_ = 0;
  }
}

int KeyDecoder::MillisecondsLeft() const {
  if (held_.empty()) return -1;
  return std::max(0, kKeyDelayMilliseconds - waited_);
}

std::optional<KeyEvent> KeyDecoder::Next() {
  if (events_.empty()) return std::nullopt;
  KeyEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void KeyDecoder::Decode(bool final) {
  std::size_t done = 0;
  while (done < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(done);
    const Step step = DecodeOne(rest, final);
    if (step.status != Step::Status::kDone) break;
    if (step.second_esc) {
      events_.push_back({std::string(1, kEsc), kEscKey});
      events_.push_back({std::string(1, kEsc), kEscKey});
    } else {
      events_.push_back({std::string(rest.substr(0, step.length)), step.key});
    }
    done += step.length;
  }
  held_.erase(0, done);
}

// The longest binding the bytes begin with, unless they may still grow into
// a longer one.
KeyDecoder::Step KeyDecoder::TableMatch(std::string_view bytes,
                                        bool final) const {
  const KeyBinding* longest = nullptr;
  for (const KeyBinding& binding : bindings_) {
    const std::string_view sequence = binding.sequence;
    if (!final && sequence.size() > bytes.size() &&
        sequence.substr(0, bytes.size()) == bytes) {
      return Step::NeedMore();
    }
    if (bytes.substr(0, sequence.size()) == sequence &&
        (longest == nullptr || sequence.size() > longest->sequence.size())) {
      longest = &binding;
    }
  }
  if (longest == nullptr) return Step::None();
  return Step::Done(longest->sequence.size(), longest->key);
}

KeyDecoder::Step KeyDecoder::DecodeOne(std::string_view bytes,
                                       bool final) const {
  if (const Step step = TableMatch(bytes, final);
      step.status != Step::Status::kNone) {
    return step;
  }
  if (bytes[0] == kEsc) return AfterEsc(bytes, final);
  return Character(bytes, final);
}

// An Esc that no binding continues: the start of a control sequence (CSI,
// "ESC ["), of a single shift (SS3, "ESC O"), Alt with a key, or Esc itself.
KeyDecoder::Step KeyDecoder::AfterEsc(std::string_view bytes,
                                      bool final) const {
  if (bytes.size() == 1) {
    return final ? Step::Done(1, kEscKey) : Step::NeedMore();
  }
  const char introducer = bytes[1];
  if (introducer == '[') {
    // Parameter bytes, then intermediate bytes, then one final byte. A byte
    // that cannot be in one ends the sequence before it, and is read as a
    // key of its own; cut off, it is ignored as far as it came. "ESC [" with
    // nothing after it is Alt+[, which has no code.
    bool intermediates = false;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (IsParameterByte(byte) && !intermediates) continue;
      if (IsIntermediateByte(byte)) {
        intermediates = true;
        continue;
      }
      return Step::Done(IsFinalByte(byte) ? i + 1 : i, std::nullopt);
    }
    return final ? Step::Done(bytes.size(), std::nullopt) : Step::NeedMore();
  }
  if (introducer == 'O') {
    // A single shift is followed by one character, after the modifier digits
    // of old xterms ("ESC O 5 B"); without it, this was Alt+O.
    const PcKey alt_o = ExtendedKey(*LetterScanCode('O'));
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (IsParameterByte(byte)) continue;
      if (IsFinalByte(byte)) return Step::Done(i + 1, std::nullopt);
      return Step::Done(i, alt_o);
    }
    return final ? Step::Done(bytes.size(), alt_o) : Step::NeedMore();
  }
  // Alt with a key that is a sequence of its own (a known key, or Esc before
  // a control sequence) is read whole and ignored.
  const std::string_view after = bytes.substr(1);
  Step inner = TableMatch(after, final);
  if (inner.status == Step::Status::kNone && introducer == kEsc &&
      after.size() > 1 && (after[1] == '[' || after[1] == 'O')) {
    inner = AfterEsc(after, final);
  }
  if (inner.status == Step::Status::kNeedMore) return inner;
  if (inner.status == Step::Status::kDone) {
    return Step::Done(1 + inner.length, std::nullopt);
  }
  if (introducer == kEsc) {
    // Esc pressed twice: two Esc keys, the second not the start of another.
    Step twice = Step::Done(2, std::nullopt);
    twice.second_esc = true;
    return twice;
  }
  if (const auto scan = LetterScanCode(introducer)) {
    return Step::Done(2, ExtendedKey(*scan));
  }
  // Esc and then some other key: Esc, and that key read on its own.
  return Step::Done(1, kEscKey);
}

// One character: its code when it has one of at most 255, else ignored.
KeyDecoder::Step KeyDecoder::Character(std::string_view bytes,
                                       bool final) const {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // The keyboard protocol has bytes only; NUL carries no key.
  if (lead == 0) return Step::Done(1, std::nullopt);
  if (lead < 0x80 || !utf8_) return Step::Done(1, PcKey{lead, 0});
  const std::size_t length = Utf8Length(lead);
  if (length == 0) return Step::Done(1, std::nullopt);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      return final ? Step::Done(i, std::nullopt) : Step::NeedMore();
    }
    if (!IsContinuationByte(bytes[i])) return Step::Done(i, std::nullopt);
  }
  const DecodedChar decoded = DecodeUtf8(bytes.substr(0, length), 0);
  if (decoded.length != length || decoded.character > 0xFF) {
    // Invalid (an overlong form, a surrogate), or beyond the protocol.
    return Step::Done(length, std::nullopt);
  }
  return Step::Done(length,
                    PcKey{static_cast<std::uint8_t>(decoded.character), 0});
}

}  // namespace morvane::text
