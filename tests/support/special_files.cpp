/*
 * Makes files that are not regular ones for tests, one system call sequence per kind, and reports
 * failure as false instead of throwing. None of these calls replaces a file already at the path,
 * so the name must be free.
 */
#include "support/special_files.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace morvane::testing {

std::vector<SpecialFileCase> AllSpecialFiles() {
  return {
      {SpecialFile::kFifo, "FIFO"},
      {SpecialFile::kDeviceWithoutDriver, "device without a driver"},
      {SpecialFile::kSocket, "socket"},
      {SpecialFile::kLinkToNullDevice, "link to /dev/null"},
  };
}

bool MakeSpecialFile(SpecialFile kind, const std::string& path) {
  switch (kind) {
    case SpecialFile::kFifo:
      return mkfifo(path.c_str(), 0644) == 0;
    case SpecialFile::kDeviceWithoutDriver:
      // Major 240 is one of those kept for local use, which no driver of a
      // distribution's kernel takes.
      return mknod(path.c_str(), S_IFCHR | 0644, makedev(240, 7)) == 0;
    case SpecialFile::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The name must leave room for a terminating zero, which the zeroed struct supplies; with a
      // 108-byte sun_path, 107 characters fit and 108 are refused.
      if (path.size() >= sizeof address.sun_path) return false;
      path.copy(address.sun_path, path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      const bool bound =
          bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      // Closing the descriptor does not remove the name that bind made, so the socket file stays.
      close(fd);
      return bound;
    }
    case SpecialFile::kLinkToNullDevice:
      return symlink("/dev/null", path.c_str()) == 0;
  }
  return false;
}

}  // namespace morvane::testing
