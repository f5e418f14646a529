/*
 * Turns a directory name into an owned stream through openat and fdopendir.
 */
#include "platform/dir_stream.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace morvane::platform {

DirStream::DirStream(int dir_fd, const char* name) {
  const int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  dir_ = fdopendir(fd);
  // fdopendir takes the descriptor over only when it succeeds.
  if (dir_ == nullptr) close(fd);
}

DirStream::~DirStream() {
  if (dir_ != nullptr) closedir(dir_);
}

}  // namespace morvane::platform
