#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes, also what tests left without permissions.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's absolute path, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string Join(std::string_view name) const;
  // Writes a file (name relative to path(), its directories must exist) with
  // the given bytes and permission bits; returns its path.
  std::string Write(std::string_view name, std::string_view bytes,
                    mode_t mode = 0644) const;
  // Makes a sub-directory (its parents must exist); returns its path.
  std::string MakeDir(std::string_view name, mode_t mode = 0755) const;
  // The names in the directory `name` (relative, "" for path() itself),
  // without "." and "..", sorted by their bytes.
  std::vector<std::string> Names(std::string_view name = {}) const;
  // Hands the directory and everything in it to another user, for tests
  // that run as that user.
  void GiveTo(uid_t uid, gid_t gid) const;

 private:
  std::string path_;
};

// The whole content of a file; throws std::runtime_error when it cannot be
// read.
std::string ReadFile(const std::string& path);

// Changes the process's current directory for the object's lifetime.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  int saved_fd_;
};

// A directory opened relative to another (`parent_fd` may be AT_FDCWD), for
// building trees deeper than a path can name; closed when the object goes.
class DirFd {
 public:
  DirFd(int parent_fd, const std::string& name);
  ~DirFd();
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Writes a file named relative to the open directory `dir_fd`; throws
// std::runtime_error when it cannot.
void WriteAt(int dir_fd, const std::string& name, const std::string& bytes);

}  // namespace morvane::testing
