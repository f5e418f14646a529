// Preloaded into the real binary by the tests of a source's new files: the
// flush of one of them goes wrong, as a disk error or a signal at the worst
// moment would make it. MORVANE_FAULTY_FILE names a part of the path of the
// file whose fsync is hit (".tap." for a tape's temporary file);
// MORVANE_FSYNC_FAULT says how: "EIO" fails the call with EIO, "SIGTERM"
// sends the process SIGTERM before the flush is done as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsTheFaultyFile(int fd) {
  const char* part = std::getenv("MORVANE_FAULTY_FILE");
  if (part == nullptr || *part == '\0') return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  if (length < 0) return false;
  path[length] = '\0';
  return std::strstr(path, part) != nullptr;
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  if (IsTheFaultyFile(fd)) {
    const char* fault = std::getenv("MORVANE_FSYNC_FAULT");
    if (fault != nullptr && std::strcmp(fault, "EIO") == 0) {
      errno = EIO;
      return -1;
    }
    if (fault != nullptr && std::strcmp(fault, "SIGTERM") == 0) {
      std::raise(SIGTERM);
    }
  }
  return real(fd);
}
