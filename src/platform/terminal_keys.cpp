#include "platform/terminal_keys.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "text/pc_keys.hpp"

namespace morvane::platform {

std::vector<text::KeyBinding> DescriptionBindings(
    const std::vector<KeyCapability>& capabilities) {
  std::vector<text::KeyBinding> bindings;
  for (const KeyCapability& capability : capabilities) {
    // Mouse reports are never asked for, and kmous is only their first
    // bytes: bound, it would cut a report in two.
    if (capability.sequence.empty() || capability.name == "kmous") continue;
    std::optional<text::PcKey> key;
    for (const text::DescriptionKey& named : text::kDescriptionKeys) {
      if (named.capability == capability.name) key = named.key;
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
