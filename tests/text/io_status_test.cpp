/*
 * Follows an I/O error from its origin to the final report. An errno value is mapped to one of the
 * program's numbers, or kept apart above kIoSystemErrorBase, and IoStatus holds the first such
 * failure with its path. CheckIo turns a pending failure into a FatalError carrying code, message,
 * path and the address of the check, and clears the status. FatalReport formats an address and a
 * message as the bytes to print.
 */
#include "text/io_status.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace morvane::text {
namespace {

TEST(IoErrorMessage, GivesTheMessageOfEachKnownNumber) {
  const struct {
    std::uint16_t code;
    const char* message;
  } cases[] = {
      {2, "File not found"},      {3, "Invalid filename"},
      {4, "Too many open files"}, {5, "Access denied"},
      {6, "Invalid file handle"}, {100, "Read past end of file"},
      {101, "Disk Full"},         {103, "File not open"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IoErrorMessage(c.code), c.message) << "code " << c.code;
  }
}

TEST(IoErrorMessage, GivesOtherNumbersWithAtLeastThreeDigits) {
  const struct {
    std::uint16_t code;
    const char* message;
  } cases[] = {
      {1, "Unknown Run-Time error : 001"},
      {28, "Unknown Run-Time error : 028"},
      {102, "Unknown Run-Time error : 102"},
      {1234, "Unknown Run-Time error : 1234"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IoErrorMessage(c.code), c.message) << "code " << c.code;
  }
}

TEST(IoErrorFromErrno, MapsEachErrnoToTheProgramsNumber) {
  // The mapping is many to one, so the errno can't be recovered from a mapped code: a full disk,
  // an exceeded quota and a file that is too large all become 101.
  const struct {
    int errno_value;
    std::uint16_t code;
  } cases[] = {
      {ENOENT, 2},
      {ENOTDIR, 2},
      {ENAMETOOLONG, 3},
      {EILSEQ, 3},
      {EMFILE, 4},
      {ENFILE, 4},
      {EACCES, 5},
      {EPERM, 5},
      {EROFS, 5},
      {EISDIR, 5},
      {EBADF, 6},
      {ENOSPC, 101},
      {EDQUOT, 101},
      {EFBIG, 101},
      // Without a mapping the errno is kept apart from the program's numbers.
      {EIO, kIoSystemErrorBase + EIO},
      {EXDEV, kIoSystemErrorBase + EXDEV},
      {ELOOP, kIoSystemErrorBase + ELOOP},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IoErrorFromErrno(c.errno_value), c.code)
        << "errno " << c.errno_value;
  }
}

TEST(IoStatus, KeepsTheFirstErrorAndItsPath) {
  IoStatus status;
  EXPECT_FALSE(status.Pending());
  status.Fail(kIoFileNotFound, "/a/first.bmp");
  // Both ways of reporting a failure must leave the first one in place, since later errors are
  // often only its consequences.
  status.Fail(kIoDiskFull, "/a/second.scr");
  status.FailFromErrno(EACCES, "/a/third.scr");
  EXPECT_TRUE(status.Pending());
  EXPECT_EQ(status.Code(), kIoFileNotFound);
  EXPECT_EQ(status.Path(), "/a/first.bmp");

  // Take returns the code and clears the path with it, after which the next failure counts as a
  // first one again.
  EXPECT_EQ(status.Take(), kIoFileNotFound);
  EXPECT_FALSE(status.Pending());
  EXPECT_EQ(status.Path(), "");

  status.FailFromErrno(ENOSPC, "/b.scr");
  EXPECT_EQ(status.Code(), kIoDiskFull);
  EXPECT_EQ(status.Path(), "/b.scr");
}

TEST(CheckIo, DoesNothingWithoutAPendingError) {
  IoStatus status;
  EXPECT_NO_THROW(CheckIo(status));
}

TEST(CheckIo, ThrowsThePendingErrorAndClearsIt) {
  IoStatus status;
  status.Fail(kIoAccessDenied, "/pictures/locked.scr");
  try {
    CheckIo(status);
    FAIL() << "CheckIo did not throw";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), kIoAccessDenied);
    EXPECT_EQ(error.message(), "Access denied");
    EXPECT_STREQ(error.what(), "Access denied");
    EXPECT_EQ(error.path(), "/pictures/locked.scr");
    EXPECT_NE(error.address(), 0u);
  }
  // The status is cleared although CheckIo left by an exception, so the same error isn't thrown
  // again by the next check.
  EXPECT_FALSE(status.Pending());
  EXPECT_NO_THROW(CheckIo(status));
}

// EIO is 5 and ENETUNREACH 101: kept as plain numbers they would be
// reported as "Access denied" and "Disk Full".
//
// Fault: they were then reported in the program's own form, "Unknown
// Run-Time error : 006" for ENXIO, which reads as the program's error 6. A
// system error is told as the system's, with its description.
TEST(CheckIo, ReportsAnUnmappedErrnoAsTheSystemsError) {
  // The texts are glibc's English descriptions, and the numbers in brackets are the Linux errno
  // values without the base added to them.
  const struct {
    int errno_value;
    const char* message;
  } cases[] = {
      {EIO, "Input/output error (system error 5)"},
      {ENXIO, "No such device or address (system error 6)"},
      {EXDEV, "Invalid cross-device link (system error 18)"},
      {ENETUNREACH, "Network is unreachable (system error 101)"},
      {ECONNABORTED, "Software caused connection abort (system error 103)"},
  };
  for (const auto& c : cases) {
    IoStatus status;
    status.FailFromErrno(c.errno_value, "/x.scr");
    try {
      CheckIo(status);
      // Unlike FAIL, this doesn't return from the test, so the remaining errno values are still
      // checked.
      ADD_FAILURE() << "CheckIo did not throw for errno " << c.errno_value;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.message(), c.message) << "errno " << c.errno_value;
      // The code alone is enough to rebuild the message, because the errno is still contained in
      // it.
      EXPECT_EQ(IoErrorMessage(error.code()), c.message);
    }
  }
}

// Two checks from different call sites report different addresses, each
// inside the function that made the check.
__attribute__((noinline)) std::uint32_t AddressOfCheckInHere() {
  IoStatus status;
  status.Fail(kIoFileNotFound);
  try {
    CheckIo(status);
  } catch (const FatalError& error) {
    return error.address();
  }
  // Reached only if CheckIo didn't throw; 0 then fails the comparison with the function's start.
  return 0;
}

TEST(CheckIo, ReportsTheReturnAddressIntoTheCaller) {
  const std::uint32_t address = AddressOfCheckInHere();
  // The reported address has 32 bits, so the function's address is cut to its low 32 bits as well
  // before the two are compared.
  const auto start = static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(&AddressOfCheckInHere));
  EXPECT_GT(address, start);
  // 4096 bytes is a generous limit for the size of this small function. It has to stay out of
  // line, or the check would return into its caller and the address would lie elsewhere.
  EXPECT_LT(address, start + 4096);
}

TEST(FatalReport, GivesTheReportBytes) {
  EXPECT_EQ(FatalReport(0x0040123A, "File not found"),
            "An unhandled exception occurred at 0x0040123A :\r\n"
            "File not found\r\n"
            "\r\n");
  // The address always has eight upper-case hex digits, so 0xABCDEF gains two zeros. Lines end in
  // carriage return and line feed, and an empty line closes the report.
  EXPECT_EQ(FatalReport(0xABCDEF, "Disk Full"),
            "An unhandled exception occurred at 0x00ABCDEF :\r\n"
            "Disk Full\r\n"
            "\r\n");
  EXPECT_EQ(FatalReport(0xFFFFFFFF, "Out of memory"),
            "An unhandled exception occurred at 0xFFFFFFFF :\r\n"
            "Out of memory\r\n"
            "\r\n");
}

}  // namespace
}  // namespace morvane::text
