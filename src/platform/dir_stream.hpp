#pragma once

#include <dirent.h>

namespace morvane::platform {

// An open directory stream, closed when the object goes.
class DirStream {
 public:
  // Opens `name` of the directory `dir_fd` (AT_FDCWD: of the current
  // directory) for reading; Get() is null when it cannot be.
  DirStream(int dir_fd, const char* name);
  ~DirStream();
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;
  DIR* Get() const { return dir_; }

 private:
  DIR* dir_ = nullptr;
};

// The entry's type as the directory gives it (a d_type value); DT_UNKNOWN
// where the system keeps no types in its entries.
inline unsigned char EntryType(const dirent& item) {
#ifdef _DIRENT_HAVE_D_TYPE
  return item.d_type;
#else
  static_cast<void>(item);
  return DT_UNKNOWN;
#endif
}

}  // namespace morvane::platform
