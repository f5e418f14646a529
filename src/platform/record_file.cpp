#include "platform/record_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace morvane::platform {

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
}

void RecordFile::CreateRecordFile(std::size_t record_size) {
  if (io_.Pending()) return;
  Discard();
  created_.emplace(io_);
  created_->Create(path_);
  if (io_.Pending()) {
    created_.reset();
    return;
  }
  record_size_ = record_size;
}

std::int64_t RecordFile::RecordCount() {
  if (io_.Pending()) return 0;
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return 0;
  }
  struct stat st {};
  if (fstat(Descriptor(), &st) != 0) {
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
    const ssize_t got =
        read(Descriptor(), record.data() + done, record.size() - done);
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

void RecordFile::WriteRecord(std::span<const std::uint8_t> record) {
  if (io_.Pending()) return;
  if (!IsOpen()) {
    io_.Fail(text::kIoFileNotOpen, path_);
    return;
  }
  if (!created_) {
    // An opened file is read only.
    Fail(EBADF);
    return;
  }
  created_->Write(record);
  if (io_.Pending()) Discard();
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
  if (created_) PutInPlaceTogether(std::span(&*created_, 1), io_);
  Discard();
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
  // A created file that was put in place has no temporary file left; one
  // that was not is removed.
  created_.reset();
}

int RecordFile::Descriptor() const {
  return created_ ? created_->Descriptor() : fd_;
}

}  // namespace morvane::platform
