/*
 * Turns stat results into device and inode pairs, which compare equal for one file.
 */
#include "platform/same_file.hpp"

#include <sys/stat.h>

namespace morvane::platform {

FileId FileIdOf(const struct ::stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileId> ExamineFileId(const std::string& path) {
  struct stat info {};
  // A dangling link fails here too, since stat follows it.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdOf(info);
}

}  // namespace morvane::platform
