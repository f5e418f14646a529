#include "platform/terminal_keys.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace morvane::platform {
namespace {

constexpr text::PcKey Scan(std::uint8_t scan) { return {0, scan}; }
constexpr text::PcKey Char(char character) {
  return {static_cast<std::uint8_t>(character), 0};
}

struct NamedKey {
  std::string_view name;
  text::PcKey key;
};

// The description's keys that have a PC code. The keypad's corner keys
// and the Find and Select keys of the VT220's editing block stand where the
// PC keypad has Home, PgUp, End and PgDn.
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", Scan(0x48)}, {"kcud1", Scan(0x50)}, {"kcub1", Scan(0x4B)},
    {"kcuf1", Scan(0x4D)}, {"khome", Scan(0x47)}, {"ka1", Scan(0x47)},
    {"kfnd", Scan(0x47)},  {"kend", Scan(0x4F)},  {"kc1", Scan(0x4F)},
    {"kslt", Scan(0x4F)},  {"kpp", Scan(0x49)},   {"ka3", Scan(0x49)},
    {"knp", Scan(0x51)},   {"kc3", Scan(0x51)},   {"kb2", Scan(0x4C)},
    {"kich1", Scan(0x52)}, {"kdch1", Scan(0x53)}, {"kf1", Scan(0x3B)},
    {"kf2", Scan(0x3C)},   {"kf3", Scan(0x3D)},   {"kf4", Scan(0x3E)},
    {"kf5", Scan(0x3F)},   {"kf6", Scan(0x40)},   {"kf7", Scan(0x41)},
    {"kf8", Scan(0x42)},   {"kf9", Scan(0x43)},   {"kf10", Scan(0x44)},
    {"kf11", Scan(0x85)},  {"kf12", Scan(0x86)},  {"kcbt", Scan(0x0F)},
    {"kent", Char('\r')},  {"kbs", Char('\b')},
};

}  // namespace

std::vector<text::KeyBinding> DescriptionBindings(
    const std::vector<KeyCapability>& capabilities) {
  std::vector<text::KeyBinding> bindings;
  for (const KeyCapability& capability : capabilities) {
    // Mouse reports are never asked for, and kmous is only their first
    // bytes: bound, it would cut a report in two.
    if (capability.sequence.empty() || capability.name == "kmous") continue;
    std::optional<text::PcKey> key;
    for (const NamedKey& named : kNamedKeys) {
      if (named.name == capability.name) key = named.key;
    }
    bindings.push_back({capability.sequence, key});
  }
  return bindings;
}

KeyInput::KeyInput(int fd, const std::vector<text::KeyBinding>& description,
                   bool utf8)
    : fd_(fd),
      decoder_(description, utf8),
      counted_(std::chrono::steady_clock::now()) {}

void KeyInput::Read() {
  for (;;) {
    pollfd poll_fd{fd_, POLLIN, 0};
    if (poll(&poll_fd, 1, 0) <= 0 || (poll_fd.revents & POLLIN) == 0) break;
    char buffer[512];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Nothing more, or the terminal is gone, which the wait reports.
    if (got <= 0) break;
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    counted_ = std::chrono::steady_clock::now();
  }
  const auto now = std::chrono::steady_clock::now();
  const auto passed =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - counted_);
  if (passed.count() > 0) {
    // Whole milliseconds only; the rest counts towards the next look.
    counted_ += passed;
    decoder_.Wait(static_cast<int>(passed.count()));
  }
}

std::optional<text::PcKey> KeyInput::NextKey() {
  while (auto event = decoder_.Next()) {
    if (event->key) return event->key;
  }
  return std::nullopt;
}

}  // namespace morvane::platform
