#include "platform/new_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/signals.hpp"

namespace morvane::platform {
namespace {

// The longest name part of a temporary file name, so that ".<name>.XXXXXX"
// stays within the file system's name limit even for the longest targets.
constexpr std::size_t kTemporaryNameKept = NAME_MAX - 8;

std::size_t NameStart(const std::string& path) {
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

// Flushes the directory entries of renamed files to disk. Some file systems
// cannot sync a directory; the files' data is already on disk then, so this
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

// Creates the temporary file beside `target` and gives its descriptor, with
// its name in `path`; -1 with errno set when it cannot be made.
int CreateTemporaryFile(const std::string& target, std::string& path) {
  const std::size_t name_start = NameStart(target);
  const std::string pattern = target.substr(0, name_start) + "." +
                              target.substr(name_start, kTemporaryNameKept) +
                              ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int created = mkostemp(name.data(), O_CLOEXEC);
  if (created < 0) return -1;
  const int fd = AboveStandardDescriptors(created);
  if (fd < 0) {
    const int error = errno;
    unlink(name.data());
    errno = error;
    return -1;
  }
  path.assign(name.data());
  return fd;
}

// The C library declares its calls as never throwing, so the compiler
// leaves no way to unwind through them; a library preloaded in their place
// may throw all the same (the tests make fchmod throw). A call through the
// pointer this gives, which the compiler cannot see through, lets such an
// exception unwind like any other, removing the temporary file on the way.
template <typename Function>
Function* Opaque(Function* function) {
  asm("" : "+r"(function));
  return function;
}

// Gives the new file `mode`, and the owner of `replaced` when it replaces a
// regular file; false with errno set when the mode cannot be set.
bool SetModeAndOwner(int fd, mode_t mode, const struct stat* replaced) {
  if (fchmod(fd, mode) != 0) return false;
  if (replaced != nullptr) {
    // Root replacing another user's file hands it back to that user; for
    // anyone else this is not permitted and the new file stays their own.
    if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
      [[maybe_unused]] const int ignored =
          fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    }
  }
  return true;
}

// What the error of a failed rename adds when the targets renamed before it
// were put back, or could not all be.
constexpr const char* kEarlierPutBack =
    "; the files before it were put back as they were";
constexpr const char* kEarlierNotPutBack =
    "; the files before it could not all be put back";

// A file system that cannot exchange two names says so with these.
bool ExchangeUnsupported(int errno_value) {
  return errno_value == EINVAL || errno_value == ENOSYS ||
         errno_value == ENOTSUP;
}

// Keeps the old file at `target` under a temporary name of its own beside it,
// `kept`, for a file system that cannot exchange two names: as a second hard
// link, so that the target keeps its old file until the new one replaces it,
// or, where no link can be made, moved there. `linked` tells which; false
// with errno set when neither can be done.
bool KeepAside(const std::string& target, std::string& kept, bool& linked) {
  const int fd = CreateTemporaryFile(target, kept);
  if (fd < 0) return false;
  close(fd);
  // The name is the program's own now; the link needs it free.
  unlink(kept.c_str());
  linked = linkat(AT_FDCWD, target.c_str(), AT_FDCWD, kept.c_str(), 0) == 0;
  if (linked || rename(target.c_str(), kept.c_str()) == 0) return true;
  kept.clear();
  return false;
}

// The renames of one set of new files, each old target kept under a
// temporary name until the whole set is in place, so that a failure on the
// way can put every target back as it was. Undone when destroyed before Keep,
// on the way out of an exception as well.
class SetReplacement {
 public:
  // Room for every rename is made first: once a target is replaced, nothing
  // may fail before it is recorded.
  explicit SetReplacement(std::size_t files) { replaced_.reserve(files); }
  ~SetReplacement() {
    if (!replaced_.empty()) PutBack();
  }
  SetReplacement(const SetReplacement&) = delete;
  SetReplacement& operator=(const SetReplacement&) = delete;

  // Renames the new file at `temporary` over `target`, the old file kept;
  // `temporary` is taken (cleared) once it no longer names the new file. False
  // with errno set when the target is as it was.
  bool Replace(std::string& temporary, const std::string& target) {
    struct stat old {};
    if (lstat(target.c_str(), &old) != 0) {
      if (errno != ENOENT) return false;
      // Nothing to keep: on the way back the new target is removed.
      if (rename(temporary.c_str(), target.c_str()) != 0) return false;
      temporary.clear();
      replaced_.push_back({&target, {}});
      return true;
    }
    // An exchange would put a directory that came in the target's place
    // under a temporary name; the rename refuses it, as before.
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // One step: the new file takes the name, the old one the temporary's.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                  RENAME_EXCHANGE) == 0) {
      replaced_.push_back({&target, std::exchange(temporary, {})});
      return true;
    }
    if (!ExchangeUnsupported(errno)) return false;
    std::string kept;
    bool linked = false;
    if (!KeepAside(target, kept, linked)) return false;
    if (rename(temporary.c_str(), target.c_str()) != 0) {
      const int error = errno;
      // A second link to the same file cannot be renamed over the first.
      if (linked) {
        unlink(kept.c_str());
      } else {
        rename(kept.c_str(), target.c_str());
      }
      errno = error;
      return false;
    }
    temporary.clear();
    replaced_.push_back({&target, std::move(kept)});
    return true;
  }

  // The whole set is in place: the old files go.
  void Keep() {
    for (const Replaced& each : replaced_) {
      if (!each.kept.empty()) unlink(each.kept.c_str());
    }
    replaced_.clear();
  }

  // Puts every target replaced so far back as it was, the last first; false
  // when one could not be, whose old file then stays under its temporary
  // name rather than be lost.
  bool PutBack() {
    bool all = true;
    for (auto each = replaced_.rbegin(); each != replaced_.rend(); ++each) {
      const char* target = each->target->c_str();
      const bool back = each->kept.empty()
                            ? unlink(target) == 0
                            : rename(each->kept.c_str(), target) == 0;
      all = all && back;
    }
    replaced_.clear();
    return all;
  }

 private:
  struct Replaced {
    const std::string* target;
    // Where the old file waits; empty when the target had none.
    std::string kept;
  };
  std::vector<Replaced> replaced_;
};

}  // namespace

int AboveStandardDescriptors(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  errno = error;
  return moved;
}

NewFile::NewFile(text::IoStatus& io) : io_(io) {}

NewFile::~NewFile() { Discard(); }

NewFile::NewFile(NewFile&& other) noexcept
    : io_(other.io_),
      target_(std::move(other.target_)),
      temporary_path_(std::exchange(other.temporary_path_, {})),
      fd_(std::exchange(other.fd_, -1)),
      id_(other.id_),
      finished_(std::exchange(other.finished_, false)) {}

void NewFile::Create(std::string target) {
  Discard();
  target_ = std::move(target);
  if (io_.Pending()) return;

  // The target is only replaced at the end; refuse now what the rename could
  // not do or should not do.
  mode_t mode = NewFileMode();
  struct stat existing {};
  if (stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      io_.FailFromErrno(EISDIR, target_);
      return;
    }
    // Replacing needs only a writable directory; a target the user may not
    // write is refused all the same, so it stays as it is.
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      io_.FailFromErrno(errno, target_);
      return;
    }
  } else if (errno != ENOENT) {
    io_.FailFromErrno(errno, target_);
    return;
  }
  // The rename replaces the name itself: a link, not what it leads to. So
  // only a regular file under the name passes its mode and owner on; a link,
  // a socket or a device says nothing about what the new file should be
  // (a link to /dev/null would make it writable by everyone).
  struct stat replaced {};
  const bool replaces_regular_file =
      lstat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  if (replaces_regular_file) mode = replaced.st_mode & 0777;

  const std::size_t name_start = NameStart(target_);
  if (name_start == target_.size()) {
    // No name at all, or a path ending in "/", which names a directory.
    io_.FailFromErrno(target_.empty() ? ENOENT : EISDIR, target_);
    return;
  }
  fd_ = CreateTemporaryFile(target_, temporary_path_);
  if (fd_ < 0) {
    io_.FailFromErrno(errno, target_);
    return;
  }
  struct stat created {};
  if (fstat(fd_, &created) != 0) {
    Fail(errno);
    return;
  }
  id_ = FileIdOf(created);
  if (!Opaque(&SetModeAndOwner)(fd_, mode,
                                replaces_regular_file ? &replaced : nullptr)) {
    Fail(errno);
  }
}

void NewFile::Write(std::span<const std::uint8_t> bytes) {
  if (io_.Pending()) return;
  if (fd_ < 0) {
    io_.Fail(text::kIoFileNotOpen, target_);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    if (put == 0) {
      io_.Fail(text::kIoDiskFull, target_);
      Discard();
      return;
    }
    done += static_cast<std::size_t>(put);
  }
}

void NewFile::Finish() {
  if (io_.Pending()) return;
  if (fd_ < 0) {
    io_.Fail(text::kIoFileNotOpen, target_);
    return;
  }
  // Data first, then the name: after a crash the target is either the old
  // file or the complete new one.
  if (fsync(fd_) != 0 && !SyncUnsupported(errno)) {
    Fail(errno);
    return;
  }
  if (close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
    Fail(errno);
    return;
  }
  finished_ = true;
}

void NewFile::Fail(int errno_value) {
  io_.FailFromErrno(errno_value, target_);
  Discard();
}

void NewFile::Discard() {
  if (fd_ >= 0) close(std::exchange(fd_, -1));
  if (!temporary_path_.empty()) unlink(temporary_path_.c_str());
  temporary_path_.clear();
  finished_ = false;
}

void PutInPlaceTogether(std::span<NewFile> files, text::IoStatus& io) {
  for (NewFile& file : files) file.Finish();
  if (io.Pending()) return;
  // An exit signal that came while the files were written or flushed ends
  // the program before any target is replaced; unwinding removes the
  // temporary files, so every old target stays. Past this point nothing
  // stops between the renames.
  ThrowIfExitRequested();
  std::vector<std::string> directories;
  for (const NewFile& file : files) {
    std::string dir = file.Target().substr(0, NameStart(file.Target()));
    if (std::find(directories.begin(), directories.end(), dir) ==
        directories.end()) {
      directories.push_back(std::move(dir));
    }
  }
  SetReplacement set(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    NewFile& file = files[i];
    if (!file.finished_) {
      io.Fail(text::kIoFileNotOpen, file.target_);
    } else if (!set.Replace(file.temporary_path_, file.target_)) {
      io.FailFromErrno(errno, file.target_);
    }
    if (io.Pending()) {
      const bool put_back = set.PutBack();
      if (i > 0) io.AddNote(put_back ? kEarlierPutBack : kEarlierNotPutBack);
      for (NewFile& each : files) each.Discard();
      return;
    }
    file.finished_ = false;
  }
  set.Keep();
  for (const std::string& dir : directories) SyncDirectory(dir);
}

}  // namespace morvane::platform
