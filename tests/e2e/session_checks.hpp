#pragma once

// What the tests of the real binary in a pseudo-terminal share: keys as
// the terminal sends them, running the program in a directory (also as an
// unprivileged user), waiting for a settled screen, quitting, the sample
// bitmaps and the screens they give, the typical road's tree of files, and
// the checks of a restored terminal, of a stop and resume and of a
// directory left clean.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/child_process.hpp"
#include "support/pty_harness.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace morvane::testing {

// Keys as an xterm sends them.
inline constexpr const char* kKeyUp = "\x1B[A";
inline constexpr const char* kKeyDown = "\x1B[B";
inline constexpr const char* kKeyRight = "\x1B[C";
inline constexpr const char* kKeyHome = "\x1B[H";
inline constexpr const char* kKeyEnd = "\x1B[F";
inline constexpr const char* kKeyPageUp = "\x1B[5~";
inline constexpr const char* kKeyInsert = "\x1B[2~";
inline constexpr const char* kKeyEnter = "\r";
inline constexpr const char* kKeyEsc = "\x1B";

inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

// The program started in `directory`, on a terminal of the harness's size
// or of `columns` x `rows`.
inline PtyOptions ProgramIn(const std::string& directory) {
  PtyOptions options;
  options.argv = {MORVANE_BINARY};
  options.working_directory = directory;
  return options;
}

inline PtyOptions ProgramIn(const std::string& directory, int columns,
                            int rows) {
  PtyOptions options = ProgramIn(directory);
  options.columns = columns;
  options.rows = rows;
  return options;
}

// The program run as the unprivileged user through setpriv, which execs it,
// so that signals still reach the program itself. The harness's own terminal
// description is in a directory only root may read, so the system's is used.
inline PtyOptions ProgramAsNobodyIn(const std::string& directory) {
  PtyOptions options = ProgramIn(directory);
  options.argv = {kSetpriv, "--reuid=" + std::to_string(kNobodyUid),
                  "--regid=" + std::to_string(kNobodyGid), "--clear-groups",
                  MORVANE_BINARY};
  options.env.emplace_back("TERMINFO", std::nullopt);
  return options;
}

// Why the program cannot be run as the unprivileged user in `directory`, or
// "" when it can. Root ignores permission bits, so "Access denied" can only
// be shown to another user; the build tree must be open to that user.
inline std::string WhyNobodyCannotRunIn(const std::string& directory) {
  if (geteuid() != 0) return "the tests do not run as root";
  if (access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is missing";
  const int status = RunInChild([&] {
    if (!BecomeUser(kNobodyUid, kNobodyGid)) return 1;
    if (access(MORVANE_BINARY, X_OK) != 0) return 2;
    return access(directory.c_str(), R_OK | W_OK | X_OK) == 0 ? 0 : 3;
  });
  switch (status) {
    case 0:
      return "";
    case 2:
      return std::string("user ") + std::to_string(kNobodyUid) +
             " cannot run " + MORVANE_BINARY +
             " (a directory above the build tree is closed to other users)";
    case 3:
      return "user " + std::to_string(kNobodyUid) + " cannot use " + directory;
    default:
      return "cannot become user " + std::to_string(kNobodyUid);
  }
}

// Normal screen, cursor visible, terminal modes as before the program ran.
inline void ExpectRestored(const PtySession& session) {
  EXPECT_FALSE(session.AltScreenActive());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(SameTerminalModes(session.ModesBefore(), session.ModesNow()))
      << "before: " << DescribeTerminalModes(session.ModesBefore())
      << "\nafter:  " << DescribeTerminalModes(session.ModesNow());
}

// After Ctrl+Z or SIGTSTP: the program stops with the normal screen and the
// terminal's modes given back; after SIGCONT the alternate screen shows
// `shown` again.
inline void ExpectStopAndResume(PtySession& session, const std::string& shown) {
  ASSERT_TRUE(session.WaitStopped());
  ASSERT_TRUE(session.WaitFor([&] { return !session.AltScreenActive(); }));
  ExpectRestored(session);
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor([&] {
    return session.AltScreenActive() && session.ScreenText() == shown;
  })) << session.ScreenText();
}

// Until `text` is on the screen, within `timeout`, and the screen is
// settled.
inline ::testing::AssertionResult Shows(
    PtySession& session, const std::string& text,
    std::chrono::milliseconds timeout = kPtyTimeout) {
  if (!session.WaitForText(text, timeout) || !session.WaitQuiet()) {
    return ::testing::AssertionFailure() << "no \"" << text << "\" on\n"
                                         << session.ScreenText();
  }
  return ::testing::AssertionSuccess();
}

// Esc, then Yes to the quit question: the program ends, within
// `exit_timeout`, with status 0 and the terminal as it was.
inline void QuitNormally(PtySession& session,
                         std::chrono::milliseconds exit_timeout = kPtyTimeout) {
  session.Send(kKeyEsc);
  ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
  session.Send(kKeyRight);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit(exit_timeout);
  ASSERT_TRUE(exit) << "the program did not end";
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->Status(), 0);
  ExpectRestored(session);
}

// The names in `directory` that begin with "." (temporary files are
// ".NAME.XXXXXX").
inline std::vector<std::string> DotFiles(const TempDir& dir,
                                         std::string_view directory = {}) {
  std::vector<std::string> names = dir.Names(directory);
  std::erase_if(names,
                [](const std::string& name) { return !name.starts_with("."); });
  return names;
}

// The tree of the typical road: a sub-directory OLD beside A.BMP and B.BMP,
// two sample bitmaps with pictures of their own.
class TypicalTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("OLD");
    dir_.Write("A.BMP", a_);
    dir_.Write("B.BMP", b_);
  }

  TempDir dir_;
  const std::string a_ = MakeSampleBitmap(1);
  const std::string b_ = MakeSampleBitmap(77);
};

}  // namespace morvane::testing
