#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct stat;

namespace morvane::platform {

// Which file a name leads to: its device and inode. Two names with the same
// FileId are one file, through a link or a case-insensitive file system.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileId&) const = default;
};

// The file that `info` describes.
FileId FileIdOf(const struct ::stat& info);

// The file at `path`, links followed; nullopt when it cannot be examined.
std::optional<FileId> ExamineFileId(const std::string& path);

}  // namespace morvane::platform

template <>
struct std::hash<morvane::platform::FileId> {
  std::size_t operator()(const morvane::platform::FileId& id) const noexcept {
    return std::hash<std::uint64_t>()(id.inode) ^
           (std::hash<std::uint64_t>()(id.device) << 1);
  }
};
