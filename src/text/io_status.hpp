#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane::text {

// The program's error numbers for failed file and console operations.
enum IoError : std::uint16_t {
  kIoNone = 0,
  kIoFileNotFound = 2,
  kIoInvalidFilename = 3,
  kIoTooManyOpenFiles = 4,
  kIoAccessDenied = 5,
  kIoInvalidHandle = 6,
  kIoReadPastEnd = 100,
  kIoDiskFull = 101,
  kIoFileNotOpen = 103,
};

// An operating-system error without a number of the program's own: errno n is
// kept as kIoSystemErrorBase + n and reported as the system's error, with the
// system's description and n. Kept apart from the program's numbers so that,
// for example, EIO (5) is never reported as "Access denied", nor ENXIO (6) in
// the form of the program's own error 6.
inline constexpr std::uint16_t kIoSystemErrorBase = 0x8000;

// The message for an error number: "File not found", "Disk Full", ...; a
// system error its description and number ("Input/output error (system error
// 5)"); any other number gives "Unknown Run-Time error : " and the number
// with at least three digits.
std::string IoErrorMessage(std::uint16_t code);

// Maps an errno value to the program's error number; an errno without a
// mapping is kept (as kIoSystemErrorBase + errno) and so reported as the
// system's error with its own number.
std::uint16_t IoErrorFromErrno(int errno_value);

// The pending I/O error. While one is pending, console writes and record-file
// operations do nothing. The path of the file that failed is kept so that the
// user can tell which file a fatal error came from.
class IoStatus {
 public:
  bool Pending() const { return code_ != kIoNone; }
  std::uint16_t Code() const { return code_; }
  const std::string& Path() const { return path_; }

  // Records an error unless one is already pending: the first failure is the
  // one reported.
  void Fail(std::uint16_t code, std::string path = {});
  void FailFromErrno(int errno_value, std::string path = {});
  // Adds to the pending error's message what became of the other files of
  // the operation that failed: "; the files before it were put back ...".
  void AddNote(std::string_view note);
  const std::string& Note() const { return note_; }

  // Returns the pending error and clears it.
  std::uint16_t Take();

 private:
  std::uint16_t code_ = kIoNone;
  std::string path_;
  std::string note_;
};

// What CheckIo throws: the pending error, with the code address of the check's
// caller, for the fatal report.
class FatalError : public std::runtime_error {
 public:
  FatalError(std::uint16_t code, const std::string& message, std::string path,
             std::uint32_t address);
  std::uint16_t code() const { return code_; }
  const std::string& path() const { return path_; }
  std::uint32_t address() const { return address_; }
  // The message alone ("File not found"), as what() also gives.
  std::string message() const { return what(); }

 private:
  std::uint16_t code_;
  std::string path_;
  std::uint32_t address_;
};

// With an error pending: clears it and throws FatalError, whose message is
// the error's with its note after it. Otherwise nothing.
void CheckIo(IoStatus& status);

// The fatal report as written to standard output: "An unhandled exception
// occurred at 0x0040123A :", the message, an empty line, each line ended by
// CR LF. Exhausted memory uses the message "Out of memory".
std::string FatalReport(std::uint32_t address, const std::string& message);

// Exit status after the fatal report.
inline constexpr int kFatalExitStatus = 217;

}  // namespace morvane::text
