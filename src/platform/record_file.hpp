#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/new_file.hpp"
#include "text/io_status.hpp"

namespace morvane::platform {

// A binary file of fixed-size records, as the file services have always
// offered it. Every failure leaves an error pending in the IoStatus, and
// while one is pending every operation but AssignFileName does nothing
// (RecordCount gives 0).
//
// An opened file is read only. A created file is a NewFile: it replaces the
// target only when CloseRecordFile completes, and on any failure, or when the
// object is destroyed before, the target stays as it was.
class RecordFile {
 public:
  explicit RecordFile(text::IoStatus& io);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  void AssignFileName(std::string path);
  const std::string& FileName() const { return path_; }

  void OpenRecordFile(std::size_t record_size);
  void CreateRecordFile(std::size_t record_size);
  // The file's length in bytes divided by the record size.
  std::int64_t RecordCount();
  // Reads one record at the current position; a short read is error 100.
  void ReadRecord(std::span<std::uint8_t> record);
  void WriteRecord(std::span<const std::uint8_t> record);
  // For a created file: flushes it to disk and puts it in place of the target.
  // An exit signal received by then throws ExitRequested instead, and the
  // target stays as it was.
  // With an error pending it only lets the file go (a created file's
  // temporary file is removed), so nothing outlives a failed conversion.
  void CloseRecordFile();
  bool IsOpen() const { return Descriptor() >= 0; }

 private:
  // Record an error for this file and give the file up (a temporary file is
  // removed).
  void Fail(int errno_value);
  void FailWith(std::uint16_t code);
  void Discard();
  // The open descriptor: the opened file's, or the created file's.
  int Descriptor() const;

  text::IoStatus& io_;
  std::string path_;
  std::size_t record_size_ = 0;
  // An opened file.
  int fd_ = -1;
  // A created file.
  std::optional<NewFile> created_;
};

}  // namespace morvane::platform
