#include "platform/record_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/signals.hpp"

namespace morvane::platform {
namespace {

// The longest name part of a temporary file name, so that ".<name>.XXXXXX"
// stays within the file system's name limit even for the longest targets.
constexpr std::size_t kTemporaryNameKept = NAME_MAX - 8;

std::size_t LastSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The permission bits a new file gets: 0666 less the umask. The umask can
// only be read by setting it, so it is put back at once.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A record file never takes the number of standard input, output or error,
// even while one of them is closed: a buffered stream flushed to that number
// would write into the file (a closed standard output put the progress lines
// into a .scr). Gives the file's descriptor above them, or -1 with errno
// set (a failed open's -1 passes through); `fd` is closed when it is moved.
int AboveStandardDescriptors(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  errno = error;
  return moved;
}

// Flushes the directory entry of a renamed file to disk. Some file systems
// cannot sync a directory; the file's data is already on disk then, so this
// stays best effort.
void SyncDirectory(const std::string& dir) {
  const int fd =
      open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A file system that cannot flush a file says so with these; the data was
// written all the same, so that is no reason to give the new file up.
bool SyncUnsupported(int errno_value) {
  return errno_value == EINVAL || errno_value == ENOSYS ||
         errno_value == ENOTSUP;
}

}  // namespace

RecordFile::RecordFile(text::IoStatus& io) : io_(io) {}

RecordFile::~RecordFile() { Discard(); }

void RecordFile::AssignFileName(std::string path) {
  // A file still open under the old name is given up, never put in place
  // under the new one.
  Discard();
  path_ = std::move(path);
}

void RecordFile::OpenRecordFile(std::size_t record_size) {
  if (io_.Pending()) return;
  Discard();
  // Non-blocking, so that a FIFO or a device under a picture's name cannot
  // hang the program; it makes no difference for regular files.
  const int fd = AboveStandardDescriptors(
      open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd < 0) {
    io_.FailFromErrno(errno, path_);
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    io_.FailFromErrno(error, path_);
    return;
  }
  fd_ = fd;
  record_size_ = record_size;
  writing_ = false;
}

void RecordFile::CreateRecordFile(std::size_t record_size) {
  if (io_.Pending()) return;
  Discard();

  // The target is only replaced at CloseRecordFile; refuse now what the
  // rename could not do or should not do.
  mode_t mode = NewFileMode();
  struct stat target {};
  if (stat(path_.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) {
      io_.FailFromErrno(EISDIR, path_);
      return;
    }
    // Replacing needs only a writable directory; a target the user may not
    // write is refused all the same, so it stays as it is.
    if (faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
      io_.FailFromErrno(errno, path_);
      return;
    }
  } else if (errno != ENOENT) {
    io_.FailFromErrno(errno, path_);
    return;
  }
  // The rename replaces the name itself: a link, not what it leads to. So
  // only a regular file under the name passes its mode and owner on; a link,
  // a socket or a device says nothing about what the new file should be
  // (a link to /dev/null would make it writable by everyone).
  struct stat replaced {};
  const bool replaces_regular_file =
      lstat(path_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  if (replaces_regular_file) mode = replaced.st_mode & 0777;

  const std::size_t name_start = LastSlash(path_);
  const std::string dir = path_.substr(0, name_start);
  if (name_start == path_.size()) {
    // No name at all, or a path ending in "/", which names a directory.
    io_.FailFromErrno(path_.empty() ? ENOENT : EISDIR, path_);
    return;
  }
  const std::string temporary =
      dir + "." + path_.substr(name_start, kTemporaryNameKept) + ".XXXXXX";
  std::vector<char> name_buffer(temporary.begin(), temporary.end());
  name_buffer.push_back('\0');
  const int created = mkostemp(name_buffer.data(), O_CLOEXEC);
  if (created < 0) {
    io_.FailFromErrno(errno, path_);
    return;
  }
  const int fd = AboveStandardDescriptors(created);
  if (fd < 0) {
    const int error = errno;
    unlink(name_buffer.data());
    io_.FailFromErrno(error, path_);
    return;
  }
  fd_ = fd;
  writing_ = true;
  temporary_path_.assign(name_buffer.data());
  record_size_ = record_size;

  if (fchmod(fd_, mode) != 0) {
    Fail(errno);
    return;
  }
  if (replaces_regular_file) {
    // Root replacing another user's file hands it back to that user; for
    // anyone else this is not permitted and the new file stays their own.
    if (fchown(fd_, replaced.st_uid, replaced.st_gid) != 0) {
      [[maybe_unused]] const int ignored =
          fchown(fd_, static_cast<uid_t>(-1), replaced.st_gid);
    }
  }
}

std::int64_t RecordFile::RecordCount() {
  if (io_.Pending()) return 0;
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return 0;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    Fail(errno);
    return 0;
  }
  if (record_size_ == 0) return 0;
  return static_cast<std::int64_t>(st.st_size) /
         static_cast<std::int64_t>(record_size_);
}

void RecordFile::ReadRecord(std::span<std::uint8_t> record) {
  if (io_.Pending()) return;
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return;
  }
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t got = read(fd_, record.data() + done, record.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    if (got == 0) {
      FailWith(text::kIoReadPastEnd);
      return;
    }
    done += static_cast<std::size_t>(got);
  }
}

std::size_t RecordFile::ReadWhole(std::span<std::uint8_t> buffer) {
  if (io_.Pending()) return 0;
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return 0;
  }
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t got = pread(fd_, buffer.data() + done, buffer.size() - done,
                              static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return 0;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void RecordFile::WriteRecord(std::span<const std::uint8_t> record) {
  if (io_.Pending()) return;
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return;
  }
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t put = write(fd_, record.data() + done, record.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    if (put == 0) {
      FailWith(text::kIoDiskFull);
      return;
    }
    done += static_cast<std::size_t>(put);
  }
}

void RecordFile::CloseRecordFile() {
  if (io_.Pending()) {
    // Nothing is put in place while an error is pending, but the file is
    // let go, so that no temporary file outlives the failed conversion.
    Discard();
    return;
  }
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return;
  }
  if (!writing_) {
    Discard();
    return;
  }
  // Data first, then the name: after a crash the target is either the old
  // file or the complete new one.
  if (fsync(fd_) != 0 && !SyncUnsupported(errno)) {
    Fail(errno);
    return;
  }
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0 && errno != EINTR) {
    Fail(errno);
    return;
  }
  // An exit signal that came while the file was written or flushed ends the
  // program before the target is replaced; unwinding removes the temporary
  // file, so the old target stays.
  ThrowIfExitRequested();
  if (rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    Fail(errno);
    return;
  }
  temporary_path_.clear();
  writing_ = false;
  SyncDirectory(path_.substr(0, LastSlash(path_)));
}

void RecordFile::Fail(int errno_value) {
  const std::uint16_t code = text::IoErrorFromErrno(errno_value);
  FailWith(code);
}

void RecordFile::FailWith(std::uint16_t code) {
  io_.Fail(code, path_);
  Discard();
}

void RecordFile::Discard() {
  if (fd_ >= 0) close(std::exchange(fd_, -1));
  if (writing_ && !temporary_path_.empty()) unlink(temporary_path_.c_str());
  temporary_path_.clear();
  writing_ = false;
}

}  // namespace morvane::platform
