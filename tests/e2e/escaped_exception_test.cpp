// An exception that is not the program's own, end to end: the real binary
// with a library preloaded whose fchmod throws std::out_of_range while the
// new .scr is a temporary file.
#include <stdlib.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "app/run_morvane.hpp"
#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kOldScreen = "old screen, kept";
constexpr const char* kMessage = "vector::_M_range_check: index 7, size 3";

// A sanitizer's runtime wants to be loaded first; the preloaded library
// does not use it.
std::string SanitizerOptions() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string(options != nullptr ? options : "") +
         ":verify_asan_link_order=0";
}

void PutSourceAndOldScreen(const TempDir& dir) {
  dir.Write("pic.bmp", MakeSampleBitmap(5));
  dir.Write("pic.scr", kOldScreen);
}

std::string ReportPattern() {
  return "An unhandled exception occurred at 0x[0-9A-F]{8} :[ \r]*\n" +
         std::regex_replace(std::string(kMessage),
                            std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Fault: only the program's own errors and exhausted memory were caught;
// any other exception reached std::terminate: "Aborted", status 134, no
// report, and the temporary .scr left behind.
TEST(EscapedExceptionTest, TheInteractiveProgramEndsWithTheFatalReport) {
  TempDir dir;
  PutSourceAndOldScreen(dir);
  PtyOptions options = ProgramIn(dir.path());
  options.env.emplace_back("LD_PRELOAD", MORVANE_THROWING_FCHMOD);
  options.env.emplace_back("ASAN_OPTIONS", SanitizerOptions());
  PtySession session(options);
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << "the program did not end:\n" << session.ScreenText();
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal_number;
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  const std::string screen = session.ScreenText();
  EXPECT_TRUE(std::regex_search(
      screen, std::regex(ReportPattern() + " *\n *\nmorvane: ")))
      << screen;
  EXPECT_THAT(screen, HasSubstr(std::string("morvane: ") + kMessage));
  EXPECT_THAT(screen, Not(HasSubstr("Select file")));
  EXPECT_EQ(ReadFile(dir.Join("pic.scr")), kOldScreen);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pic.bmp", "pic.scr"}));
}

TEST(EscapedExceptionTest, TheCommandLineEndsWithTheFatalReport) {
  TempDir dir;
  PutSourceAndOldScreen(dir);
  const std::string asan_options = SanitizerOptions();
  const ProgramRun run = RunMorvane({dir.Join("pic.bmp")}, [&] {
    return setenv("LD_PRELOAD", MORVANE_THROWING_FCHMOD, 1) == 0 &&
           setenv("ASAN_OPTIONS", asan_options.c_str(), 1) == 0;
  });
  EXPECT_EQ(run.status, 217);
  EXPECT_TRUE(std::regex_match(
      run.out, std::regex("File : " + dir.Join("pic.bmp") + "\n" +
                          ReportPattern() + "\r\n\r\n")))
      << run.out;
  EXPECT_EQ(run.err, std::string("morvane: ") + kMessage + "\n");
  EXPECT_EQ(ReadFile(dir.Join("pic.scr")), kOldScreen);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pic.bmp", "pic.scr"}));
}

}  // namespace
}  // namespace morvane::testing
