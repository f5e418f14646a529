#include "platform/new_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/signals.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace morvane::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t value) {
  return std::vector<std::uint8_t>(size, value);
}

// A source's two new files, "a.scr" of 6144 bytes and "a.tap" of
// `tape_size`, written over old ones and put in place together.
void WriteBoth(const TempDir& dir, text::IoStatus& io, std::size_t tape_size) {
  std::vector<NewFile> files;
  files.emplace_back(io).Create(dir.Join("a.scr"));
  files.emplace_back(io).Create(dir.Join("a.tap"));
  files[0].Write(Bytes(6144, 's'));
  files[1].Write(Bytes(tape_size, 't'));
  PutInPlaceTogether(files, io);
}

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ResetSignalState();
    dir_.Write("a.scr", "old screen");
    dir_.Write("a.tap", "old tape");
  }
  void TearDown() override { ResetSignalState(); }

  TempDir dir_;
};

TEST_F(NewFileTest, PutsEveryFileInPlaceTogether) {
  text::IoStatus io;
  WriteBoth(dir_, io, 100);
  EXPECT_FALSE(io.Pending()) << io.Code();
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), std::string(6144, 's'));
  EXPECT_EQ(ReadFile(dir_.Join("a.tap")), std::string(100, 't'));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.scr", "a.tap"}));
}

// The second file fails (a file-size limit the first passes): the first,
// complete, is not put in place either.
TEST_F(NewFileTest, AFileThatCannotBeWrittenKeepsEveryOldFile) {
  const int status = testing::RunInChild([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{6500, 6500};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 250;
    text::IoStatus io;
    WriteBoth(dir_, io, 7000);
    return io.Path() == dir_.Join("a.tap") ? static_cast<int>(io.Code()) : 251;
  });
  EXPECT_EQ(status, text::kIoDiskFull);
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), "old screen");
  EXPECT_EQ(ReadFile(dir_.Join("a.tap")), "old tape");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.scr", "a.tap"}));
}

// An exit signal received while the files were written ends the program
// before the first rename; unwinding removes every temporary file.
TEST_F(NewFileTest, AnExitSignalBeforeTheRenamesKeepsEveryOldFile) {
  text::IoStatus io;
  std::raise(SIGTERM);
  EXPECT_THROW(WriteBoth(dir_, io, 100), ExitRequested);
  EXPECT_FALSE(io.Pending());
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), "old screen");
  EXPECT_EQ(ReadFile(dir_.Join("a.tap")), "old tape");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.scr", "a.tap"}));
}

// What the file system refuses, as some do: the exchange of two names (an
// old kernel, some network and user-space file systems), and hard links too.
enum class Refused { kNothing, kExchange, kExchangeAndLinks };

// What stands in the way of one target's rename, put there after the new
// files were made: a directory with a file in it (no exchange or rename
// replaces it), or a file that is a mount point (the rename is "busy").
enum class Obstacle { kDirectory, kMountPoint };

constexpr int kCannotRefuse = 77;
constexpr int kCannotMount = 78;

#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kAuditArch = 0;
#endif

// The low half of a system call's argument `index`, as a filter loads it.
constexpr std::uint32_t ArgumentLow(int index) {
  return static_cast<std::uint32_t>(
      offsetof(seccomp_data, args) + 8 * index +
      (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0));
}

sock_filter Statement(unsigned code, std::uint32_t k) {
  return {static_cast<std::uint16_t>(code), 0, 0, k};
}

sock_filter Jump(unsigned code, std::uint32_t k, std::uint8_t if_true,
                 std::uint8_t if_false) {
  return {static_cast<std::uint16_t>(code), if_true, if_false, k};
}

// Makes the kernel refuse, for this process, what `refused` says as a file
// system that cannot do it would: renameat2 with RENAME_EXCHANGE fails with
// EINVAL, linkat with EPERM. False when no filter can be installed.
bool RefuseInThisProcess(Refused refused) {
  if (refused == Refused::kNothing) return true;
  if (kAuditArch == 0) return false;
  constexpr auto kLoad = BPF_LD | BPF_W | BPF_ABS;
  constexpr auto kJumpIfEqual = BPF_JMP | BPF_JEQ | BPF_K;
  constexpr auto kReturn = BPF_RET | BPF_K;
  const auto load_number = Statement(kLoad, offsetof(seccomp_data, nr));
  std::vector<sock_filter> program = {
      Statement(kLoad, offsetof(seccomp_data, arch)),
      Jump(kJumpIfEqual, kAuditArch, 1, 0),
      Statement(kReturn, SECCOMP_RET_ALLOW),
      load_number,
      Jump(kJumpIfEqual, __NR_renameat2, 0, 4),
      Statement(kLoad, ArgumentLow(4)),
      Jump(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1),
      Statement(kReturn, SECCOMP_RET_ERRNO | EINVAL),
      load_number,
  };
  if (refused == Refused::kExchangeAndLinks) {
    for (const long number : {
#ifdef __NR_link
             static_cast<long>(__NR_link),
#endif
             static_cast<long>(__NR_linkat)}) {
      program.push_back(
          Jump(kJumpIfEqual, static_cast<std::uint32_t>(number), 0, 1));
      program.push_back(Statement(kReturn, SECCOMP_RET_ERRNO | EPERM));
    }
  }
  program.push_back(Statement(kReturn, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()),
                          program.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// A source's three new files: two replace old ones, the middle one is new.
struct SetFile {
  const char* name;
  const char* old_content;  // nullptr: no old file
  std::string new_content;
};

const SetFile kSet[] = {
    {"a.scr", "old screen", std::string(6144, 's')},
    {"a.scr.zx0", nullptr, std::string(100, 'z')},
    {"a.tap", "old tape", std::string(200, 't')},
};

// What a directory holds, one line a name, dot names (temporary files)
// included: a file's content, shortened when it is one byte repeated.
std::string Contents(const TempDir& dir) {
  std::string text;
  for (const std::string& name : dir.Names()) {
    const std::string path = dir.Join(name);
    struct stat st {};
    std::string content = "?";
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      content = "directory holding " + ReadFile(path + "/inside");
    } else {
      content = ReadFile(path);
      if (content.size() > 20 &&
          content.find_first_not_of(content[0]) == std::string::npos) {
        content = std::to_string(content.size()) + " x " + content[0];
      }
    }
    text.append(name).append(": ").append(content).append("\n");
  }
  return text;
}

// The set as it should be found: every new file when nothing failed,
// otherwise every old one, the obstacle at the failing target.
std::string ExpectedContents(int failing, Obstacle obstacle) {
  TempDir expected;
  for (int i = 0; i < 3; ++i) {
    const SetFile& file = kSet[i];
    if (i == failing) {
      if (obstacle == Obstacle::kDirectory) {
        expected.MakeDir(file.name);
        expected.Write(std::string(file.name) + "/inside", "in the way");
      } else {
        expected.Write(file.name, "mounted");
      }
    } else if (failing < 0) {
      expected.Write(file.name, file.new_content);
    } else if (file.old_content != nullptr) {
      expected.Write(file.name, file.old_content);
    }
  }
  return Contents(expected);
}

// Runs the set's renames in a child, with `refused` refused and, unless
// `failing` is -1, `obstacle` at the target of that index; gives the child's
// status and writes into `result` the pending error (code, target, note)
// and what the directory holds then.
int RunSet(const TempDir& dir, const TempDir& outside, Refused refused,
           int failing, Obstacle obstacle, const std::string& result) {
  return testing::RunInChild([&] {
    if (obstacle == Obstacle::kMountPoint &&
        (unshare(CLONE_NEWNS) != 0 ||
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
      return kCannotMount;
    }
    if (!RefuseInThisProcess(refused)) return kCannotRefuse;
    text::IoStatus io;
    std::vector<NewFile> files;
    for (const SetFile& file : kSet) {
      files.emplace_back(io).Create(dir.Join(file.name));
      files.back().Write(std::span(
          reinterpret_cast<const std::uint8_t*>(file.new_content.data()),
          file.new_content.size()));
    }
    if (failing >= 0) {
      const std::string target = dir.Join(kSet[failing].name);
      std::remove(target.c_str());
      if (obstacle == Obstacle::kDirectory) {
        dir.MakeDir(kSet[failing].name);
        dir.Write(std::string(kSet[failing].name) + "/inside", "in the way");
      } else {
        dir.Write(kSet[failing].name, "under the mount");
        const std::string source = outside.Write("mounted", "mounted");
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) !=
            0) {
          return kCannotMount;
        }
      }
    }
    PutInPlaceTogether(files, io);
    std::string text = std::to_string(io.Code()) + " " +
                       (io.Path().empty() ? "-" : io.Path()) + io.Note() +
                       "\n" + Contents(dir);
    const int fd = open(result.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) !=
                      static_cast<ssize_t>(text.size())) {
      return 250;
    }
    close(fd);
    return 0;
  });
}

// What RunSet should write: the error of the failing target, the note that
// the earlier targets were put back when there were any, and the set.
std::string ExpectedResult(const TempDir& dir, int failing, Obstacle obstacle) {
  std::string error = "0 -";
  if (failing >= 0) {
    const std::uint16_t code = obstacle == Obstacle::kDirectory
                                   ? std::uint16_t{text::kIoAccessDenied}
                                   : text::IoErrorFromErrno(EBUSY);
    error = std::to_string(code) + " " + dir.Join(kSet[failing].name);
    if (failing > 0)
      error += "; the files before it were put back as they were";
  }
  return error + "\n" + ExpectedContents(failing, obstacle);
}

struct SetCase {
  Refused refused;
  const char* what;
};

const SetCase kRefusals[] = {
    {Refused::kNothing, "names exchanged"},
    {Refused::kExchange, "exchange refused: old files kept as hard links"},
    {Refused::kExchangeAndLinks,
     "exchange and links refused: old files moved aside"},
};

// Fault: the renames went one after the other with nothing kept, so a
// rename that failed left the targets before it replaced and the set mixed.
// Each old target is now kept under a temporary name until the last rename
// has succeeded; a failure at any of them puts every one before it back (a
// new target is removed again), leaves no temporary file and says so.
TEST(NewFileSetTest, AFailedRenamePutsEveryEarlierTargetBack) {
  for (const SetCase& refusal : kRefusals) {
    for (int failing = -1; failing < 3; ++failing) {
      SCOPED_TRACE(std::string(refusal.what) + ", failing at " +
                   (failing < 0 ? "none" : kSet[failing].name));
      TempDir dir, outside;
      for (const SetFile& file : kSet) {
        if (file.old_content != nullptr) dir.Write(file.name, file.old_content);
      }
      const std::string result = outside.Join("result");
      const int status = RunSet(dir, outside, refusal.refused, failing,
                                Obstacle::kDirectory, result);
      if (status == kCannotRefuse) {
        GTEST_SKIP() << "no system call filter can be installed here";
      }
      ASSERT_EQ(status, 0);
      EXPECT_EQ(ReadFile(result),
                ExpectedResult(dir, failing, Obstacle::kDirectory));
    }
  }
}

// As the fault was found: a target that is a mount point cannot be renamed
// over ("Device or resource busy"), which takes root to set up.
TEST(NewFileSetTest, ATargetThatIsAMountPointPutsEveryEarlierTargetBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount over a target";
  for (const SetCase& refusal : kRefusals) {
    for (int failing = 0; failing < 3; ++failing) {
      SCOPED_TRACE(std::string(refusal.what) + ", failing at " +
                   kSet[failing].name);
      TempDir dir, outside;
      for (const SetFile& file : kSet) {
        if (file.old_content != nullptr) dir.Write(file.name, file.old_content);
      }
      const std::string result = outside.Join("result");
      const int status = RunSet(dir, outside, refusal.refused, failing,
                                Obstacle::kMountPoint, result);
      if (status == kCannotMount) GTEST_SKIP() << "cannot bind-mount here";
      if (status == kCannotRefuse) {
        GTEST_SKIP() << "no system call filter can be installed here";
      }
      ASSERT_EQ(status, 0);
      EXPECT_EQ(ReadFile(result),
                ExpectedResult(dir, failing, Obstacle::kMountPoint));
    }
  }
}

}  // namespace
}  // namespace morvane::platform
