// Exhausted memory end to end: the real binary under an address-space limit
// in a pseudo-terminal read by libvterm. Entering a directory whose listing
// does not fit ends the program with the fatal report, the terminal
// restored.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/sanitizers.hpp"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPrlimit = "/usr/bin/prlimit";
// The program starts in well under this; the listing of kBigEntries long
// names needs three times as much, so that it is an allocation of the
// program's own that fails while the directory is read, not one inside the C
// library.
constexpr const char* kAddressSpace = "--as=16000000";
constexpr int kBigEntries = 60000;

// Fault: the report for exhausted memory gave the address 0x00000000, where
// every other report gives the code address of the failure. It now gives
// the program's call whose allocation failed.
TEST(OutOfMemoryTest, AListingThatDoesNotFitEndsWithTheFatalReport) {
#ifdef MORVANE_ASAN
  GTEST_SKIP() << "the sanitizer cannot run under an address-space limit";
#endif
  if (access(kPrlimit, X_OK) != 0) GTEST_SKIP() << kPrlimit << " is missing";
  TempDir dir;
  const std::string big = dir.MakeDir("big");
  const std::string long_name(200, 'n');
  for (int i = 0; i < kBigEntries; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%06d.bmp", i);
    const int fd = open((big + "/" + long_name + number).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  PtyOptions options = ProgramIn(dir.path());
  options.argv.insert(options.argv.begin(), {kPrlimit, kAddressSpace});
  PtySession session(options);
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  // "big" is the last entry, after "..".
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << "the program did not end:\n" << session.ScreenText();
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal_number;
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  const std::string screen = session.ScreenText();
  EXPECT_TRUE(std::regex_search(
      screen, std::regex("An unhandled exception occurred at 0x[0-9A-F]{8} : "
                         "*\nOut of memory *\n *\nmorvane: Out of memory")))
      << screen;
  EXPECT_THAT(screen, Not(HasSubstr("0x00000000")));
  EXPECT_THAT(screen, Not(HasSubstr("Select file")));
}

}  // namespace
}  // namespace morvane::testing
