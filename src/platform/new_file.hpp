#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/same_file.hpp"
#include "text/io_status.hpp"

namespace morvane::platform {

// A file the program makes in place of another: written to a temporary file
// in the target's directory and renamed over the target only when complete,
// so the target is either the old file or the whole new one. An existing
// regular file at the target keeps its permissions and owner (a link or other
// special file is replaced, never written through, and passes nothing on).
// Every failure leaves an error pending in the IoStatus and gives the
// temporary file up; while one is pending every operation does nothing. The
// temporary file is removed unless it was put in place, also when the object
// is destroyed on the way out of an exception.
class NewFile {
 public:
  explicit NewFile(text::IoStatus& io);
  ~NewFile();
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the temporary file for `target`. A target the rename could not or
  // should not replace (a directory, a file the user may not write) is
  // refused now, so that nothing is written in vain.
  void Create(std::string target);
  void Write(std::span<const std::uint8_t> bytes);
  // Flushes the data to disk and closes the temporary file: the new file is
  // complete and waits to be put in place.
  void Finish();

  const std::string& Target() const { return target_; }
  // The new file, which the target becomes once put in place.
  const FileId& Id() const { return id_; }
  // The temporary file while it is open, else -1.
  int Descriptor() const { return fd_; }

 private:
  friend void PutInPlaceTogether(std::span<NewFile> files, text::IoStatus& io);

  void Fail(int errno_value);
  // Closes and removes the temporary file, if any.
  void Discard();

  text::IoStatus& io_;
  std::string target_;
  std::string temporary_path_;
  int fd_ = -1;
  FileId id_;
  bool finished_ = false;
};

// Puts a source's new files in place together, all or none: each is finished
// first, and only when all are complete, and no exit signal has come
// (ExitRequested is thrown then), are they renamed, one right after the
// other. A file that cannot be written, flushed or closed leaves every target
// as it was. Until the last rename has succeeded every old target is kept
// under a temporary name, so a rename that fails (or an exception on the way)
// puts each target replaced before it back as it was and removes the new
// targets that had none; the pending error then says so. Each directory is
// flushed once the whole set is in place.
void PutInPlaceTogether(std::span<NewFile> files, text::IoStatus& io);

// A file the program opens never takes the number of standard input, output
// or error, even while one of them is closed: a buffered stream flushed to
// that number would write into the file (a closed standard output put the
// progress lines into a .scr). Gives `fd` moved above them, or -1 with errno
// set (a failed open's -1 passes through); `fd` is closed when it is moved.
int AboveStandardDescriptors(int fd);

}  // namespace morvane::platform
