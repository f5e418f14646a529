// Faults around the files the interactive program works on, end to end: the
// real binary in a pseudo-terminal read by libvterm, on real files. A failed
// file operation ends the program with the fatal report on the normal screen
// and a line naming the file; whatever happens, the old .scr stays as it
// was, no temporary file is left and the terminal is restored. And the
// command line's set of new files, which a failed rename leaves as it was.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The fatal report as the normal screen shows it: the address line, the
// message, an empty line.
void ExpectFatalReport(const PtySession& session, const std::string& message,
                       const std::string& path) {
  const std::string screen = session.ScreenText();
  const std::regex report(
      "An unhandled exception occurred at 0x[0-9A-F]{8} : *\n" + message +
      " *\n *\n");
  EXPECT_TRUE(std::regex_search(screen, report)) << screen;
  EXPECT_THAT(screen, HasSubstr("morvane: " + path + ": " + message));
  EXPECT_THAT(screen, Not(HasSubstr("Select file")));
  EXPECT_THAT(screen, Not(HasSubstr("Succesfully completed.")));
}

struct FatalFault {
  const char* name;
  bool as_nobody;  // permission bits only stop an unprivileged user
  // Puts the files in place; `work` is the directory the program lists.
  std::function<void(const TempDir& dir, const std::string& work)> prepare;
  // The fault, done while the list is shown.
  std::function<void(const TempDir& dir, const std::string& work)> inject;
  // The program's own limits, given by a wrapper that execs it.
  std::vector<std::string> wrapper;
  const char* message;
  // The path the report names, relative to the listed directory.
  const char* failing;
  bool old_screen_kept;  // pic.scr holds kOldScreen before and after
};

void PutSource(const TempDir& dir) {
  dir.Write("work/pic.bmp", MakeSampleBitmap(3));
}

void PutSourceAndOldScreen(const TempDir& dir, mode_t screen_mode = 0644) {
  PutSource(dir);
  dir.Write("work/pic.scr", kOldScreen, screen_mode);
}

const FatalFault kFatalFaults[] = {
    {"source removed after the listing",
     false,
     [](const TempDir& dir, const std::string&) { PutSourceAndOldScreen(dir); },
     [](const TempDir&, const std::string& work) {
       std::remove((work + "/pic.bmp").c_str());
     },
     {},
     "File not found",
     "pic.bmp",
     true},
    {"source made unreadable after the listing",
     true,
     [](const TempDir& dir, const std::string&) { PutSourceAndOldScreen(dir); },
     [](const TempDir&, const std::string& work) {
       chmod((work + "/pic.bmp").c_str(), 0);
     },
     {},
     "Access denied",
     "pic.bmp",
     true},
    {"read-only .scr",
     true,
     [](const TempDir& dir, const std::string&) {
       PutSourceAndOldScreen(dir, 0444);
     },
     {},
     {},
     "Access denied",
     "pic.scr",
     true},
    {"read-only directory",
     true,
     [](const TempDir& dir, const std::string&) { PutSourceAndOldScreen(dir); },
     [](const TempDir&, const std::string& work) { chmod(work.c_str(), 0555); },
     {},
     "Access denied",
     "pic.scr",
     true},
    // As in /tmp: the old .scr may be written, but not replaced, by others.
    {"another user's .scr in a sticky directory",
     true,
     [](const TempDir& dir, const std::string&) { PutSourceAndOldScreen(dir); },
     [](const TempDir&, const std::string& work) {
       const std::string screen = work + "/pic.scr";
       if (chown(work.c_str(), 0, 0) != 0 || chmod(work.c_str(), 01777) != 0 ||
           chown(screen.c_str(), 0, 0) != 0 ||
           chmod(screen.c_str(), 0666) != 0) {
         ADD_FAILURE() << "cannot hand the directory back to root";
       }
     },
     {},
     "Access denied",
     "pic.scr",
     true},
    {".scr that is a directory",
     false,
     [](const TempDir& dir, const std::string&) {
       PutSource(dir);
       dir.MakeDir("work/pic.scr");
       dir.Write("work/pic.scr/inside", kOldScreen);
     },
     {},
     {},
     "Access denied",
     "pic.scr",
     false},
    {"file-size limit during the write",
     false,
     [](const TempDir& dir, const std::string&) { PutSourceAndOldScreen(dir); },
     {},
     {"/usr/bin/prlimit", "--fsize=4096"},
     "Disk Full",
     "pic.scr",
     true},
};

// Each fault on the one bitmap of a directory: End puts the bar on it, Enter
// converts it.
TEST(FaultsTest, FailedFileOperationsEndWithTheFatalReport) {
  for (const FatalFault& fault : kFatalFaults) {
    SCOPED_TRACE(fault.name);
    TempDir dir;
    const std::string work = dir.MakeDir("work");
    fault.prepare(dir, work);
    const std::vector<std::string> names_before = dir.Names("work");
    PtyOptions options = ProgramIn(work);
    if (fault.as_nobody) {
      dir.GiveTo(kNobodyUid, kNobodyGid);
      if (const std::string why = WhyNobodyCannotRunIn(work); !why.empty()) {
        std::printf("[  SKIPPED ] %s: %s\n", fault.name, why.c_str());
        continue;
      }
      options = ProgramAsNobodyIn(work);
    }
    if (!fault.wrapper.empty()) {
      if (access(fault.wrapper.front().c_str(), X_OK) != 0) {
        std::printf("[  SKIPPED ] %s: %s is missing\n", fault.name,
                    fault.wrapper.front().c_str());
        continue;
      }
      options.argv.insert(options.argv.begin(), fault.wrapper.begin(),
                          fault.wrapper.end());
    }

    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    if (fault.inject) fault.inject(dir, work);
    session.Send(kKeyEnd);
    session.Send(kKeyEnter);
    const auto exit = session.WaitExit();
    ASSERT_TRUE(exit) << "the program did not end:\n" << session.ScreenText();
    EXPECT_TRUE(exit->exited);
    EXPECT_EQ(exit->Status(), 217);
    ExpectRestored(session);
    ExpectFatalReport(session, fault.message, work + "/" + fault.failing);

    chmod(work.c_str(), 0755);
    if (fault.old_screen_kept) {
      EXPECT_EQ(ReadFile(work + "/pic.scr"), kOldScreen);
    } else {
      EXPECT_EQ(ReadFile(work + "/pic.scr/inside"), kOldScreen);
    }
    std::vector<std::string> expected_names = names_before;
    if (std::string(fault.message) == "File not found") {
      std::erase(expected_names, "pic.bmp");
    }
    EXPECT_EQ(dir.Names("work"), expected_names);
    EXPECT_EQ(DotFiles(dir, "work"), std::vector<std::string>{});
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"work"});
  }
}

// A disk that fills during the write: a small file system of its own, in a
// mount namespace that lives as long as the shell that runs the program, so
// the shell shows what the disk holds afterwards.
TEST(FaultsTest, AFullDiskIsDiskFullAndKeepsTheOldScreen) {
  if (geteuid() != 0 ||
      std::system("unshare --mount --propagation private true 2>/dev/null") !=
          0) {
    GTEST_SKIP() << "cannot make a mount namespace for a small disk";
  }
  TempDir dir;
  const std::string disk = dir.MakeDir("disk");
  const std::string source = dir.Write("source.bmp", MakeSampleBitmap(9));
  // 16 KiB: the source (8 KiB in pages) and the old .scr (4 KiB) fit, the
  // new 6144 bytes do not.
  const std::string script =
      "mount -t tmpfs -o size=16k tmpfs \"$3\" || exit 77\n"
      "cd \"$3\" && cp \"$2\" pic.bmp && printf '%s' \"$4\" >pic.scr "
      "|| exit 78\n"
      "\"$1\"\n"
      "status=$?\n"
      "printf 'disk: %s\\n' \"$(ls -A | tr '\\n' ' ')\"\n"
      "printf 'old: [%s]\\n' \"$(cat pic.scr)\"\n"
      "exit $status\n";
  PtyOptions options = ProgramIn(dir.path());
  options.argv = {"/usr/bin/unshare",
                  "--mount",
                  "--propagation",
                  "private",
                  "/bin/sh",
                  "-c",
                  script,
                  "sh",
                  MORVANE_BINARY,
                  source,
                  disk,
                  kOldScreen};
  PtySession session(options);
  if (!session.WaitForText("Selected : 0")) {
    const auto early = session.WaitExit();
    if (early && early->Status() == 77) GTEST_SKIP() << "cannot mount a tmpfs";
    FAIL() << "no list on\n" << session.ScreenText();
  }
  ASSERT_TRUE(session.WaitQuiet());
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << session.ScreenText();
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  ExpectFatalReport(session, "Disk Full", disk + "/pic.scr");
  const std::string screen = session.ScreenText();
  EXPECT_THAT(screen, HasSubstr("disk: pic.bmp pic.scr "));
  EXPECT_THAT(screen, HasSubstr(std::string("old: [") + kOldScreen + "]"));
}

// A sub-directory removed while the list shows it cannot be entered: Enter
// on it changes nothing, and the program goes on as before.
TEST(FaultsTest, ARemovedSubDirectoryChangesNothing) {
  TempDir dir;
  dir.MakeDir("OLD");
  const std::string bitmap = MakeSampleBitmap(4);
  dir.Write("pic.bmp", bitmap);
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  ASSERT_EQ(rmdir(dir.Join("OLD").c_str()), 0);
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitQuiet());
  const std::string shown = session.ScreenText();
  ASSERT_THAT(session.RowText(5), HasSubstr("OLD"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_EQ(session.ScreenText(), shown);
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_EQ(ReadFile(dir.Join("pic.scr")), ExpectedScreenFile(bitmap));
  EXPECT_THAT(session.ScreenText(), Not(HasSubstr("OLD")));
  QuitNormally(session);
}

// The directory the program is in removed while its list is shown: ".." is
// still there and leads to the parent, where work goes on.
TEST(FaultsTest, ARemovedCurrentDirectoryIsLeftByDotDot) {
  TempDir dir;
  const std::string work = dir.MakeDir("work");
  dir.Write("work/pic.bmp", MakeSampleBitmap(5));
  const std::string other = MakeSampleBitmap(6);
  dir.Write("other.bmp", other);
  PtySession session(ProgramIn(work));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  ASSERT_THAT(session.RowText(5), HasSubstr("pic.bmp"));
  std::remove((work + "/pic.bmp").c_str());
  ASSERT_EQ(rmdir(work.c_str()), 0);
  // The bar starts on "..".
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "other.bmp"));
  EXPECT_THAT(session.ScreenText(), Not(HasSubstr("pic.bmp")));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_EQ(ReadFile(dir.Join("other.scr")), ExpectedScreenFile(other));
  QuitNormally(session);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"other.bmp", "other.scr"}));
}

// Converting in a directory that was removed: the file is not found there,
// and nothing is written anywhere else, such as a directory that now has
// the removed one's path.
TEST(FaultsTest, ConvertingInARemovedCurrentDirectoryWritesNothingElsewhere) {
  TempDir dir;
  const std::string work = dir.MakeDir("work");
  dir.Write("work/pic.bmp", MakeSampleBitmap(7));
  PtySession session(ProgramIn(work));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  std::remove((work + "/pic.bmp").c_str());
  ASSERT_EQ(rmdir(work.c_str()), 0);
  // The same path again, with a bitmap of the same name in it.
  dir.MakeDir("work");
  dir.Write("work/pic.bmp", MakeSampleBitmap(8));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << "the program did not end:\n" << session.ScreenText();
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  ExpectFatalReport(session, "File not found", "./pic.bmp");
  EXPECT_EQ(dir.Names("work"), std::vector<std::string>{"pic.bmp"});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"work"});
}

// Fault: a source's new files were renamed one after the other with nothing
// kept, so when the last could not be put in place (its target a mount
// point: "Device or resource busy"), the screen and its compressed form were
// already new, beside the old tape. Every old file is now put back, and the
// line says so. The mount lives in a namespace of the program's own.
TEST(FaultsTest, ARenameThatFailsPutsTheEarlierFilesBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount over a target";
  TempDir dir, outside;
  dir.Write("b.bmp", MakeSampleBitmap(2));
  for (const char* name : {"b.scr", "b.scr.zx0", "b.tap"}) {
    dir.Write(name, kOldScreen);
  }
  const std::string source = outside.Write("mounted", "mounted");
  const std::string target = dir.Join("b.tap");
  const ProgramRun run =
      RunMorvane({"--colour", "--tap", "--zx0", "b.bmp"}, [&] {
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ==
                   0 &&
               mount(source.c_str(), target.c_str(), nullptr, MS_BIND,
                     nullptr) == 0 &&
               chdir(dir.path().c_str()) == 0;
      });
  if (run.status == 121) GTEST_SKIP() << "cannot bind-mount here";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "morvane: b.tap: Device or resource busy (system error 16); the "
            "files before it were put back as they were\n");
  EXPECT_THAT(run.out, Not(HasSubstr("Succesfully completed.")));
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"b.bmp", "b.scr", "b.scr.zx0", "b.tap"}));
  for (const char* name : {"b.scr", "b.scr.zx0", "b.tap"}) {
    EXPECT_EQ(ReadFile(dir.Join(name)), kOldScreen) << name;
  }
}

}  // namespace
}  // namespace morvane::testing
