#include "text/io_status.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace morvane::text {

std::string IoErrorMessage(std::uint16_t code) {
  switch (code) {
    case kIoFileNotFound:
      return "File not found";
    case kIoInvalidFilename:
      return "Invalid filename";
    case kIoTooManyOpenFiles:
      return "Too many open files";
    case kIoAccessDenied:
      return "Access denied";
    case kIoInvalidHandle:
      return "Invalid file handle";
    case kIoReadPastEnd:
      return "Read past end of file";
    case kIoDiskFull:
      return "Disk Full";
    case kIoFileNotOpen:
      return "File not open";
    default: {
      if (code >= kIoSystemErrorBase) {
        // The system's own number, told as the system's: shown in the
        // program's form it would read as one of the program's errors
        // (ENXIO, 6, as "Invalid file handle"'s number).
        const int number = code - kIoSystemErrorBase;
        return std::string(std::strerror(number)) + " (system error " +
               std::to_string(number) + ")";
      }
      char digits[8];
      std::snprintf(digits, sizeof digits, "%03u", unsigned{code});
      return std::string("Unknown Run-Time error : ") + digits;
    }
  }
}

std::uint16_t IoErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
    case ENOTDIR:
      return kIoFileNotFound;
    case ENAMETOOLONG:
    case EILSEQ:
      return kIoInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kIoAccessDenied;
    case EBADF:
      return kIoInvalidHandle;
    case ENOSPC:
#if defined(EDQUOT) && EDQUOT != ENOSPC
    case EDQUOT:
#endif
    case EFBIG:
      return kIoDiskFull;
    default:
      // errno values are small positive numbers; the mask only keeps an
      // impossible one from reaching the program's own numbers.
      return static_cast<std::uint16_t>(kIoSystemErrorBase |
                                        (errno_value & 0x7FFF));
  }
}

void IoStatus::Fail(std::uint16_t code, std::string path) {
  if (Pending() || code == kIoNone) return;
  code_ = code;
  path_ = std::move(path);
}

void IoStatus::FailFromErrno(int errno_value, std::string path) {
  Fail(IoErrorFromErrno(errno_value), std::move(path));
}

void IoStatus::AddNote(std::string_view note) {
  if (Pending()) note_ += note;
}

std::uint16_t IoStatus::Take() {
  const std::uint16_t code = code_;
  code_ = kIoNone;
  path_.clear();
  note_.clear();
  return code;
}

FatalError::FatalError(std::uint16_t code, const std::string& message,
                       std::string path, std::uint32_t address)
    : std::runtime_error(message),
      code_(code),
      path_(std::move(path)),
      address_(address) {}

// Not inlined, so that the return address is the one into the code that
// called the check: that is the address the fatal report shows.
__attribute__((noinline)) void CheckIo(IoStatus& status) {
  if (!status.Pending()) return;
  const auto address = static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
  std::string path = status.Path();
  const std::string message = IoErrorMessage(status.Code()) + status.Note();
  const std::uint16_t code = status.Take();
  throw FatalError(code, message, std::move(path), address);
}

std::string FatalReport(std::uint32_t address, const std::string& message) {
  char head[64];
  std::snprintf(head, sizeof head,
                "An unhandled exception occurred at 0x%08X :\r\n",
                static_cast<unsigned>(address));
  return std::string(head) + message + "\r\n\r\n";
}

}  // namespace morvane::text
