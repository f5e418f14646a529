/*
 * Fills closed standard descriptors and sends text straight to write, with no buffer that would
 * need flushing.
 */
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace morvane::platform {
namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // If 4 of 10 bytes were taken, the next turn writes the remaining 6.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int mode = fd == STDIN_FILENO ? O_WRONLY : O_RDONLY;
    // The lower numbers are open by now, so this takes `fd` itself.
    const int opened = open("/dev/null", mode | O_NOCTTY);
    // When an earlier open failed, a lower number is still free and is taken instead: with 0
    // closed and fd 1, `opened` is 0, so dup2 copies it to 1 and 0 is closed again.
    if (opened < 0 || opened == fd) continue;
    dup2(opened, fd);
    close(opened);
  }
}

bool StandardStreamsAreTerminals() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

void WriteStandardOutput(std::string_view text) {
  WriteAll(STDOUT_FILENO, text);
}

void WriteStandardError(std::string_view text) {
  WriteAll(STDERR_FILENO, text);
}

}  // namespace morvane::platform
