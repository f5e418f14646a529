/*
 * Gives tests a scratch directory and helpers to fill, read and hand over what is in it. TempDir
 * fixes an absolute path when it is built, its methods work below that path, and its destructor
 * removes the tree. Removal and change of owner walk the tree through directory descriptors, one
 * held open per level. Failures are thrown as std::runtime_error, except during removal, which
 * passes over them because it runs in a destructor.
 */
#include "support/temp_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace morvane::testing {
namespace {

// Reads errno, so the failed call's value must still be there when this is called.
[[noreturn]] void ThrowSystemError(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The names in an open directory, without "." and "..". Takes the descriptor.
std::vector<std::string> NamesIn(int dir_fd) {
  std::vector<std::string> names;
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    close(dir_fd);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Removes `name` in the directory `parent_fd` with everything in it, whatever
// the permissions tests left. Works relative to descriptors, so trees deeper
// than the longest path a system call takes are removed too.
void RemoveTreeAt(int parent_fd, const std::string& name) {
  struct stat st {};
  // The entry itself is examined, not what it points to, so a symbolic link is unlinked below and
  // its target stays untouched.
  if (fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(parent_fd, name.c_str(), 0);
    return;
  }
  // A directory left with mode 0000, say, could otherwise be neither listed nor emptied by an
  // ordinary user.
  fchmodat(parent_fd, name.c_str(), 0700, 0);
  const int fd = openat(parent_fd, name.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // NamesIn closes the descriptor it is given, so it gets a duplicate and fd stays open for the
    // children. The names are all collected before the first child is removed, so the listing is
    // not disturbed by the removals.
    const int walk_fd = dup(fd);
    for (const std::string& child : NamesIn(walk_fd)) RemoveTreeAt(fd, child);
    close(fd);
  }
  unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
}

void ChownTreeAt(int parent_fd, const std::string& name, uid_t uid, gid_t gid) {
  // Changes a link's own owner, not its target's, so nothing outside the tree is handed over
  // through a link.
  if (fchownat(parent_fd, name.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW) != 0) {
    ThrowSystemError("chown " + name);
  }
  struct stat st {};
  if (fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return;
  }
  const int fd = openat(parent_fd, name.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) ThrowSystemError("open " + name);
  const int walk_fd = dup(fd);
  for (const std::string& child : NamesIn(walk_fd)) {
    ChownTreeAt(fd, child, uid, gid);
  }
  close(fd);
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
      "/morvane-test-XXXXXX";
  // mkdtemp writes the chosen name over the X characters in place, hence the writable buffer, and
  // creates the directory with mode 0700.
  if (mkdtemp(pattern.data()) == nullptr) ThrowSystemError("mkdtemp");
  // Other users' test processes must be able to reach files handed to them.
  chmod(pattern.c_str(), 0755);
  // Makes the path absolute even when TMPDIR is relative, so it stays valid after a test changes
  // the current directory.
  char* real = realpath(pattern.c_str(), nullptr);
  if (real == nullptr) ThrowSystemError("realpath");
  path_ = real;
  std::free(real);
}

TempDir::~TempDir() { RemoveTreeAt(AT_FDCWD, path_); }

std::string TempDir::Join(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes,
                           mode_t mode) const {
  const std::string file = Join(name);
  const int fd =
      open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) ThrowSystemError("open " + file);
  std::size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped; with no
  // bytes it is skipped and the file stays empty.
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) {
      close(fd);
      ThrowSystemError("write " + file);
    }
    done += static_cast<std::size_t>(put);
  }
  // fchmod ignores the umask, which open applies: under umask 077 a requested 0644 still comes out
  // as 0644.
  if (fchmod(fd, mode) != 0 || close(fd) != 0) {
    ThrowSystemError("close " + file);
  }
  return file;
}

std::string TempDir::MakeDir(std::string_view name, mode_t mode) const {
  const std::string dir = Join(name);
  if (mkdir(dir.c_str(), 0700) != 0 || chmod(dir.c_str(), mode) != 0) {
    ThrowSystemError("mkdir " + dir);
  }
  return dir;
}

std::vector<std::string> TempDir::Names(std::string_view name) const {
  const std::string dir_path = name.empty() ? path_ : Join(name);
  DIR* dir = opendir(dir_path.c_str());
  if (dir == nullptr) ThrowSystemError("opendir " + dir_path);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
  }
  closedir(dir);
  // readdir gives names in no defined order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void TempDir::GiveTo(uid_t uid, gid_t gid) const {
  ChownTreeAt(AT_FDCWD, path_, uid, gid);
}

std::string ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowSystemError("open " + path);
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      close(fd);
      ThrowSystemError("read " + path);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return content;
}

// Holds the old directory as a descriptor, not a path, so the way back works even if that
// directory is renamed meanwhile.
CurrentDirectory::CurrentDirectory(const std::string& path)
    : saved_fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (saved_fd_ < 0) ThrowSystemError("open .");
  if (chdir(path.c_str()) != 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    close(saved_fd_);
    ThrowSystemError("chdir " + path);
  }
}

CurrentDirectory::~CurrentDirectory() {
  // A destructor must not throw, and going on would run later tests in the wrong directory, so the
  // process ends.
  if (fchdir(saved_fd_) != 0) std::abort();
  close(saved_fd_);
}

DirFd::DirFd(int parent_fd, const std::string& name)
    : fd_(openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("cannot open directory " + name);
}

DirFd::~DirFd() { close(fd_); }

void WriteAt(int dir_fd, const std::string& name, const std::string& bytes) {
  const int fd = openat(dir_fd, name.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + name);
  // A single write is made, and a short count is treated as failure, not continued as in
  // TempDir::Write.
  const bool complete = write(fd, bytes.data(), bytes.size()) ==
                        static_cast<ssize_t>(bytes.size());
  close(fd);
  if (!complete) throw std::runtime_error("cannot write " + name);
}

}  // namespace morvane::testing
