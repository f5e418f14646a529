#include "platform/file_peek.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dir_search.hpp"
#include "platform/dir_stream.hpp"

namespace morvane::platform {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

FileForm FormOf(mode_t mode) {
  if (S_ISREG(mode)) return FileForm::kRegular;
  if (S_ISDIR(mode)) return FileForm::kDirectory;
  if (S_ISFIFO(mode)) return FileForm::kFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileForm::kDevice;
  if (S_ISSOCK(mode)) return FileForm::kSocket;
  return FileForm::kOther;
}

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  identity.file = FileIdOf(info);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modified_seconds = info.st_mtim.tv_sec;
  identity.modified_nanoseconds = info.st_mtim.tv_nsec;
  identity.changed_seconds = info.st_ctim.tv_sec;
  identity.changed_nanoseconds = info.st_ctim.tv_nsec;
  return identity;
}

}  // namespace

FilePeek PeekFile(const std::string& path, std::size_t max_bytes,
                  bool (*wanted)(std::uint64_t size)) {
  FilePeek peek;
  struct stat info {};
  // Only a regular file is opened at all: opening a device can act on it.
  if (stat(path.c_str(), &info) != 0) {
    peek.error = errno;
    return peek;
  }
  peek.form = FormOf(info.st_mode);
  peek.identity = IdentityOf(info);
  if (peek.form != FileForm::kRegular) return peek;

  const FileDescriptor fd(
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    peek.error = errno;
    peek.form = errno == ENOENT ? FileForm::kMissing : peek.form;
    return peek;
  }
  // The name may have been given to something else since it was examined.
  if (fstat(fd.Get(), &info) != 0) {
    peek.error = errno;
    return peek;
  }
  peek.form = FormOf(info.st_mode);
  peek.identity = IdentityOf(info);
  if (peek.form != FileForm::kRegular) return peek;
  if (wanted != nullptr && !wanted(peek.identity.size)) return peek;

  // Room for what the file holds and one byte more, which tells its end
  // without a second read into new room; a file that grew since is read on
  // into more, up to `max_bytes`. A large bound costs nothing for a small
  // file.
  const std::size_t expected =
      peek.identity.size < max_bytes
          ? static_cast<std::size_t>(peek.identity.size) + 1
          : max_bytes;
  peek.bytes.resize(expected);
  std::size_t done = 0;
  while (done < max_bytes) {
    if (done == peek.bytes.size()) {
      peek.bytes.resize(std::min(max_bytes, 2 * peek.bytes.size()));
    }
    const ssize_t got =
        read(fd.Get(), peek.bytes.data() + done, peek.bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      peek.error = errno;
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  peek.bytes.resize(done);
  return peek;
}

std::optional<FileIdentity> ExamineFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::optional<std::size_t> CountListedFiles(const std::string& path,
                                            std::string_view file_pattern,
                                            std::size_t max_entries) {
  const DirStream dir(AT_FDCWD, path.c_str());
  if (dir.Get() == nullptr) return std::nullopt;
  std::size_t entries = 0;
  std::size_t files = 0;
  while (const dirent* entry = readdir(dir.Get())) {
    if (++entries > max_entries) return std::nullopt;
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !MatchesPattern(file_pattern, name)) {
      continue;
    }
    // Nearly every entry's type tells its kind; a link or an unknown type
    // is examined, as the listing examines it, so a link to a directory is
    // no file here either.
    const std::optional<ListedEntry> listed =
        ClassifyEntry(dirfd(dir.Get()), entry->d_name, EntryType(*entry));
    if (listed && !listed->directory) ++files;
  }
  return files;
}

}  // namespace morvane::platform
