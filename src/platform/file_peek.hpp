#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/same_file.hpp"

namespace morvane::platform {

// What a file is, for a quick look that must never wait: a regular file, or
// something else that has a name in a directory.
enum class FileForm {
  kMissing,
  kRegular,
  kDirectory,
  kFifo,
  kDevice,
  kSocket,
  kOther
};

// The identity of a file's content as far as its metadata tells: when all of
// it is the same, the file has not been replaced or written since.
struct FileIdentity {
  FileId file;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_nanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct FilePeek {
  FileForm form = FileForm::kMissing;
  // errno of the failure, 0 when the look succeeded.
  int error = 0;
  FileIdentity identity;
  // For a regular file: its first bytes, at most as many as asked for.
  std::vector<std::uint8_t> bytes;
};

// Looks at the file at `path`. Only a regular file is opened, without
// blocking (O_NONBLOCK, no controlling terminal), and checked again by its
// open descriptor, so that a FIFO, a device or a file replaced by one in
// between is never read; then at most `max_bytes` bytes are read from its
// start, and none when `wanted(size)` says the size alone settles it.
// A file that vanishes gives its errno.
FilePeek PeekFile(const std::string& path, std::size_t max_bytes,
                  bool (*wanted)(std::uint64_t size));

// The identity of the file at `path`, without opening it; nullopt with
// errno set when it cannot be examined.
std::optional<FileIdentity> ExamineFile(const std::string& path);

// The number of entries of directory `path` that a listing of it with
// `file_pattern` shows as files: names that match and are no directory nor a
// link to one, links and entries of unknown type examined as the listing
// examines them; when the directory holds at most `max_entries` entries
// ("." and ".." among them); nullopt when it holds more or cannot be read.
std::optional<std::size_t> CountListedFiles(const std::string& path,
                                            std::string_view file_pattern,
                                            std::size_t max_entries);

}  // namespace morvane::platform
