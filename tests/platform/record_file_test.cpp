/*
 * Exercises RecordFile, which reads and writes files in records of a fixed size and reports
 * failures through a text::IoStatus that several files can share. Reading goes name, open, read;
 * writing goes name, create, write, close, and the data stays in a temporary file beside the
 * target until the close puts it in place. While an error is pending no new file is made or put in
 * place, until CheckIo throws it and clears the status. Tests that switch user, lower a limit,
 * mount a disk or close descriptors do so in a child process, so the test process keeps its own
 * state.
 */
#include "platform/record_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace morvane::platform {
namespace {

using testing::BecomeUser;
using testing::kNobodyGid;
using testing::kNobodyUid;
using testing::ReadFile;
using testing::RunInChild;
using testing::TempDir;

constexpr std::size_t kSourceSize = 6206;
constexpr std::size_t kScreenSize = 6144;

// The bytes rise by 7 and wrap at 256, so the pattern repeats every 256 bytes. A source record is
// 24 * 256 + 62 bytes long, so the second record of a file starts with 62 * 7 mod 256 = 178
// instead of 0, and reading the first one twice would be noticed.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(first + i * 7);
  }
  return bytes;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type and keeps the permission, set-id and sticky bits.
  return st.st_mode & 07777;
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link counts as existing too.
  return lstat(path.c_str(), &st) == 0;
}

// Runs `body` as the unprivileged user in a child and gives the error number
// left pending there (0 for none), or a larger status when the child itself
// went wrong.
int PendingErrorAsNobody(const std::function<void(text::IoStatus&)>& body) {
  // An exit status holds only 8 bits, so error numbers below 250 pass through as they are and the
  // rest is kept for trouble in the child: 250 when the user could not be changed, 251 when the
  // number is too large to pass on.
  return RunInChild([&body] {
    if (!BecomeUser(kNobodyUid, kNobodyGid)) return 250;
    text::IoStatus io;
    body(io);
    return io.Code() < 250 ? static_cast<int>(io.Code()) : 251;
  });
}

// Writes a whole screen file at `path` through `file` as the program does:
// name, create, one record, close. The caller keeps `file`, so that what it
// leaves behind while it lives can be checked.
void WriteScreenFile(RecordFile& file, const std::string& path) {
  // No step looks at the status, so an error in an early one has to hold back the later ones by
  // itself.
  file.AssignFileName(path);
  file.CreateRecordFile(kScreenSize);
  file.WriteRecord(Bytes(kScreenSize));
  file.CloseRecordFile();
}

class RecordFileTest : public ::testing::Test {
 protected:
  // Both members outlive the files that a test body declares, so a RecordFile that ends there can
  // still remove its temporary file and reach the status.
  TempDir temp_;
  text::IoStatus io_;
};

TEST_F(RecordFileTest, CountsWholeRecordsAndReadsThemInTurn) {
  // That is 12417 bytes, and 12417 / 6206 rounds down to 2: the five odd bytes are not counted as
  // a record.
  const std::vector<std::uint8_t> content = Bytes(2 * kSourceSize + 5);
  const std::string path = temp_.Write("two.bmp", AsString(content));
  RecordFile file(io_);
  file.AssignFileName(path);
  EXPECT_EQ(file.FileName(), path);
  file.OpenRecordFile(kSourceSize);
  ASSERT_FALSE(io_.Pending());
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.RecordCount(), 2);

  std::vector<std::uint8_t> record(kSourceSize);
  file.ReadRecord(record);
  EXPECT_EQ(record, std::vector<std::uint8_t>(content.begin(),
                                              content.begin() + kSourceSize));
  file.ReadRecord(record);
  EXPECT_EQ(record,
            std::vector<std::uint8_t>(content.begin() + kSourceSize,
                                      content.begin() + 2 * kSourceSize));
  EXPECT_FALSE(io_.Pending());

  // Five bytes are left: a short read.
  file.ReadRecord(record);
  EXPECT_EQ(io_.Code(), text::kIoReadPastEnd);
  EXPECT_EQ(io_.Path(), path);
}

TEST_F(RecordFileTest, CountsRecordsBeyondFourGibibytes) {
  const std::string path = temp_.Write("huge.bmp", "");
  // truncate sets the length without writing data, so the file takes hardly any disk space where
  // sparse files are supported. The right count is 805671; a size cut to 32 bits would leave
  // 705032704 bytes and give 113605.
  ASSERT_EQ(truncate(path.c_str(), 5'000'000'000), 0);
  RecordFile file(io_);
  file.AssignFileName(path);
  file.OpenRecordFile(kSourceSize);
  EXPECT_EQ(file.RecordCount(), 5'000'000'000 / 6206);
  EXPECT_FALSE(io_.Pending());
}

TEST_F(RecordFileTest, AfterAFailedOpenNothingHappensUntilTheCheck) {
  const std::string missing = temp_.Join("missing.bmp");
  const std::string screen = temp_.Join("missing.scr");
  RecordFile source(io_);
  RecordFile target(io_);
  source.AssignFileName(missing);
  source.OpenRecordFile(kSourceSize);
  EXPECT_FALSE(source.IsOpen());
  EXPECT_EQ(source.RecordCount(), 0);

  // The target shares io_ with the source, so all four steps run while the source's error is
  // pending.
  WriteScreenFile(target, screen);
  EXPECT_TRUE(temp_.Names().empty()) << "a file was made";

  try {
    text::CheckIo(io_);
    FAIL() << "CheckIo did not throw";
  } catch (const text::FatalError& error) {
    EXPECT_EQ(error.message(), "File not found");
    EXPECT_EQ(error.path(), missing);
  }
  // CheckIo has to clear the status as it throws, or later operations would stay blocked.
  EXPECT_FALSE(io_.Pending());
}

TEST_F(RecordFileTest, ReportsOperationsOnAFileNotOpen) {
  const std::string path = temp_.Write("a.bmp", "x");
  const struct {
    const char* operation;
    void (*run)(RecordFile&);
  } cases[] = {
      {"RecordCount", [](RecordFile& f) { f.RecordCount(); }},
      {"ReadRecord",
       [](RecordFile& f) {
         std::vector<std::uint8_t> record(1);
         f.ReadRecord(record);
       }},
      {"WriteRecord", [](RecordFile& f) { f.WriteRecord(Bytes(1)); }},
      {"CloseRecordFile", [](RecordFile& f) { f.CloseRecordFile(); }},
  };
  for (const auto& c : cases) {
    // A new status for each case, since an error left from the case before would hide this one's.
    // The file exists and is named but never opened, so the code can only come from the missing
    // open.
    text::IoStatus io;
    RecordFile file(io);
    file.AssignFileName(path);
    c.run(file);
    EXPECT_EQ(io.Code(), text::kIoFileNotOpen) << c.operation;
    EXPECT_EQ(io.Path(), path) << c.operation;
  }
}

TEST_F(RecordFileTest, MapsOpenFailuresToTheProgramsNumbers) {
  temp_.MakeDir("dir.bmp");
  temp_.Write("file", "x");
  const struct {
    std::string path;
    std::uint16_t code;
  } cases[] = {
      {temp_.Join("missing.bmp"), text::kIoFileNotFound},
      {temp_.Join("no-dir/x.bmp"), text::kIoFileNotFound},
      {temp_.Join("file/x.bmp"), text::kIoFileNotFound},  // ENOTDIR
      {temp_.Join(std::string(300, 'n') + ".bmp"), text::kIoInvalidFilename},
      {temp_.Join("dir.bmp"), text::kIoAccessDenied},
  };
  // The long name has 304 bytes in one component, over the usual limit of 255, so it must be told
  // apart from a file that is merely missing.
  for (const auto& c : cases) {
    text::IoStatus io;
    RecordFile file(io);
    file.AssignFileName(c.path);
    file.OpenRecordFile(kSourceSize);
    EXPECT_EQ(io.Code(), c.code) << c.path.substr(0, 80);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(RecordFileTest, OpensAFifoWithoutWaitingForAWriter) {
  const std::string path = temp_.Join("pipe.bmp");
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  RecordFile file(io_);
  file.AssignFileName(path);
  // A plain open of a FIFO for reading blocks until a writer comes, so a mistake here would hang
  // the test instead of failing it.
  file.OpenRecordFile(kSourceSize);
  EXPECT_EQ(file.RecordCount(), 0);
  EXPECT_FALSE(io_.Pending());
}

TEST_F(RecordFileTest, OpensAReadOnlySourceForReading) {
  // Permission bits do not stop root, so the test means something only when the child gives up
  // root's rights.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::vector<std::uint8_t> content = Bytes(kSourceSize);
  // With mode 0444 even the owner may not write, so an open that insists on both reading and
  // writing would be refused.
  const std::string path = temp_.Write("locked.bmp", AsString(content), 0444);
  temp_.GiveTo(kNobodyUid, kNobodyGid);
  EXPECT_EQ(PendingErrorAsNobody([&](text::IoStatus& io) {
              RecordFile file(io);
              file.AssignFileName(path);
              file.OpenRecordFile(kSourceSize);
              // The numbers 200 and 201 are this test's own: a failed check is put in the status
              // so that it comes back as the child's result.
              if (file.RecordCount() != 1) io.Fail(200);
              std::vector<std::uint8_t> record(kSourceSize);
              file.ReadRecord(record);
              if (record != content) io.Fail(201);
              file.CloseRecordFile();
            }),
            0);
}

TEST_F(RecordFileTest, CreatesANewFileOnlyAtClose) {
  // A fixed umask makes the expected mode independent of the caller's: 0666 without 022 is 0644.
  const mode_t old_mask = umask(022);
  const std::string path = temp_.Join("new.scr");
  const std::vector<std::uint8_t> content = Bytes(kScreenSize, 9);
  {
    RecordFile file(io_);
    file.AssignFileName(path);
    file.CreateRecordFile(kScreenSize);
    ASSERT_TRUE(file.IsOpen());
    file.WriteRecord(content);
    // The record counts at once, although it is so far only in the temporary file.
    EXPECT_EQ(file.RecordCount(), 1);
    EXPECT_FALSE(Exists(path)) << "the target appeared before the close";
    const std::vector<std::string> during = temp_.Names();
    ASSERT_EQ(during.size(), 1u);
    // rfind from position 0 can match only at the start. The temporary name begins with a dot, the
    // target's name and another dot, so it is hidden and lies in the target's directory, where a
    // rename can replace the target in one step.
    EXPECT_EQ(during[0].rfind(".new.scr.", 0), 0u) << during[0];

    file.CloseRecordFile();
    EXPECT_FALSE(file.IsOpen());
  }
  umask(old_mask);
  ASSERT_FALSE(io_.Pending()) << io_.Code();
  EXPECT_EQ(ReadFile(path), AsString(content));
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"new.scr"});
}

TEST_F(RecordFileTest, ReplacesATargetAtCloseKeepingItsPermissions) {
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a mode
  // that is not carried over shows.
  const std::string path = temp_.Write("logo.scr", "old content", 0640);
  const std::vector<std::uint8_t> content = Bytes(kScreenSize, 1);
  RecordFile file(io_);
  file.AssignFileName(path);
  file.CreateRecordFile(kScreenSize);
  file.WriteRecord(content);
  EXPECT_EQ(ReadFile(path), "old content");
  file.CloseRecordFile();
  ASSERT_FALSE(io_.Pending()) << io_.Code();
  EXPECT_EQ(ReadFile(path), AsString(content));
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"logo.scr"});
}

TEST_F(RecordFileTest, RemovesTheTemporaryFileWhenNotClosed) {
  const std::string path = temp_.Write("logo.scr", "old content");
  {
    RecordFile file(io_);
    file.AssignFileName(path);
    file.CreateRecordFile(kScreenSize);
    file.WriteRecord(Bytes(kScreenSize));
    // The two names are the target and the temporary file; the end of the block must remove the
    // second without a close.
    EXPECT_EQ(temp_.Names().size(), 2u);
  }
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"logo.scr"});

  // Nor does naming another file put the unfinished one in place.
  RecordFile file(io_);
  file.AssignFileName(path);
  file.CreateRecordFile(kScreenSize);
  file.WriteRecord(Bytes(kScreenSize));
  file.AssignFileName(temp_.Join("other.scr"));
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"logo.scr"});
  EXPECT_FALSE(io_.Pending());
}

TEST_F(RecordFileTest, CloseWithAnErrorPendingPutsNothingInPlace) {
  const std::string path = temp_.Write("logo.scr", "old content");
  RecordFile screen(io_);
  screen.AssignFileName(path);
  screen.CreateRecordFile(kScreenSize);
  screen.WriteRecord(Bytes(kScreenSize));
  // Another file's failure is pending, as when the source's read fails.
  io_.Fail(text::kIoReadPastEnd, temp_.Join("logo.bmp"));
  // The close must still release the file and drop its temporary, yet leave the first error as it
  // is, since that one names the real cause.
  screen.CloseRecordFile();
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(io_.Code(), text::kIoReadPastEnd);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"logo.scr"});
}

TEST_F(RecordFileTest, RefusesADirectoryAtTheTarget) {
  temp_.MakeDir("logo.scr");
  // The path with a trailing slash has an empty last component, so splitting it gives logo.scr
  // itself as the directory.
  for (const std::string& path :
       {temp_.Join("logo.scr"), temp_.Join("logo.scr/")}) {
    text::IoStatus io;
    RecordFile file(io);
    file.AssignFileName(path);
    file.CreateRecordFile(kScreenSize);
    EXPECT_EQ(io.Code(), text::kIoAccessDenied) << path;
    EXPECT_EQ(io.Path(), path);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"logo.scr"});
  // A temporary file made for the path with the slash would land in here, so the inside is checked
  // as well.
  EXPECT_TRUE(temp_.Names("logo.scr").empty());
}

TEST_F(RecordFileTest, ReportsAMissingDirectory) {
  RecordFile file(io_);
  file.AssignFileName(temp_.Join("gone/logo.scr"));
  // The error comes already at the create, because the temporary file needs the target's
  // directory.
  file.CreateRecordFile(kScreenSize);
  EXPECT_EQ(io_.Code(), text::kIoFileNotFound);
}

TEST_F(RecordFileTest, CreatesTargetsWithTheLongestNames) {
  // The temporary name must stay within the name limit too.
  const std::string path = temp_.Join(std::string(251, 'x') + ".scr");
  const std::vector<std::uint8_t> content = Bytes(kScreenSize, 4);
  RecordFile file(io_);
  file.AssignFileName(path);
  file.CreateRecordFile(kScreenSize);
  file.WriteRecord(content);
  file.CloseRecordFile();
  ASSERT_FALSE(io_.Pending()) << io_.Code();
  EXPECT_EQ(ReadFile(path), AsString(content));
  EXPECT_EQ(temp_.Names().size(), 1u);
}

TEST_F(RecordFileTest, CreatesInTheCurrentDirectoryForABareName) {
  // A bare name has no directory part, so the temporary file and the target must both end up in
  // the current directory.
  testing::CurrentDirectory here(temp_.path());
  RecordFile file(io_);
  WriteScreenFile(file, "bare.scr");
  ASSERT_FALSE(io_.Pending()) << io_.Code();
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"bare.scr"});
}

TEST_F(RecordFileTest, RefusesAReadOnlyTargetAndLeavesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  // A rename needs write permission on the directory, not on the file it replaces, so mode 0444
  // alone would not protect the target. The refusal has to come from a check of the target itself.
  const std::string path = temp_.Write("locked.scr", "old content", 0444);
  temp_.GiveTo(kNobodyUid, kNobodyGid);
  EXPECT_EQ(PendingErrorAsNobody([&](text::IoStatus& io) {
              RecordFile file(io);
              WriteScreenFile(file, path);
            }),
            text::kIoAccessDenied);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(ModeOf(path), 0444u);
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"locked.scr"});
}

TEST_F(RecordFileTest, RefusesATargetInAReadOnlyDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::string dir = temp_.MakeDir("locked");
  const std::string path = temp_.Write("locked/logo.scr", "old content");
  temp_.GiveTo(kNobodyUid, kNobodyGid);
  // Without write permission on the directory no temporary file can be made in it, so the create
  // fails before the target is touched.
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  EXPECT_EQ(PendingErrorAsNobody([&](text::IoStatus& io) {
              RecordFile file(io);
              WriteScreenFile(file, path);
            }),
            text::kIoAccessDenied);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(temp_.Names("locked"), std::vector<std::string>{"logo.scr"});
}

TEST_F(RecordFileTest, ReportsAFileSizeLimitAsDiskFullAndLeavesTheTarget) {
  const std::string old_content(kScreenSize, 'o');
  const std::string path = temp_.Write("logo.scr", old_content);
  const int status = RunInChild([&] {
    // As the program does: without this the limit kills the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit of 1000 bytes is below the 6144 of one record, so the write cannot finish. It is
    // set in the child because an unprivileged process cannot raise a lowered hard limit again.
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 250;
    text::IoStatus io;
    RecordFile file(io);
    file.AssignFileName(path);
    file.CreateRecordFile(kScreenSize);
    file.WriteRecord(Bytes(kScreenSize));
    // The error must be pending right after the write and name the target, not the temporary file
    // that was really being written.
    if (io.Path() != path) return 252;
    file.CloseRecordFile();
    return static_cast<int>(io.Code());
  });
  EXPECT_EQ(status, text::kIoDiskFull);
  EXPECT_EQ(ReadFile(path), old_content);
  EXPECT_EQ(temp_.Names(), std::vector<std::string>{"logo.scr"});
}

TEST_F(RecordFileTest, ReportsAFullDiskAndLeavesTheTarget) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk";
  constexpr int kCannotMount = 77;
  const std::string disk = temp_.MakeDir("disk");
  // A 16 KiB file system of its own, in a mount namespace that ends with the
  // child, so nothing of it can outlive the test.
  const int status = RunInChild([this, &disk] {
    // The mounts are made private before the tmpfs is added, because a shared root would pass the
    // new mount on to the parent's namespace.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
      return kCannotMount;
    }
    const std::string old_content(kScreenSize, 'o');
    const std::string target = temp_.Write("disk/logo.scr", old_content);
    // With 4 KiB pages the disk has four: the old screen takes two and the filler two, so nothing
    // is left for the new file's data.
    temp_.Write("disk/filler", std::string(8192, 'f'));

    text::IoStatus io;
    RecordFile file(io);
    WriteScreenFile(file, target);
    // The checks run in the child because the small disk is visible only in its mount namespace;
    // 200 and 201 tell which of them failed.
    if (ReadFile(target) != old_content) return 200;
    if (temp_.Names("disk") != std::vector<std::string>{"filler", "logo.scr"}) {
      return 201;  // the temporary file was left
    }
    return static_cast<int>(io.Code());
  });
  // A container may refuse the namespace or the mount even to root, and that says nothing about
  // RecordFile.
  if (status == kCannotMount) GTEST_SKIP() << "cannot mount a tmpfs here";
  EXPECT_EQ(status, text::kIoDiskFull);
}

TEST_F(RecordFileTest, HandsAReplacedFileBackToItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::string path = temp_.Write("theirs.scr", "old", 0600);
  // The replacement is a new file made by root, so it would belong to root unless the owner is set
  // to the old file's before it takes its place.
  ASSERT_EQ(chown(path.c_str(), kNobodyUid, kNobodyGid), 0);
  RecordFile file(io_);
  WriteScreenFile(file, path);
  ASSERT_FALSE(io_.Pending());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobodyUid);
  EXPECT_EQ(st.st_gid, kNobodyGid);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Fault: with standard output closed, the temporary file took descriptor 1
// and the standard output's buffer was flushed into it. A record file keeps
// off the standard descriptors even while they are closed.
TEST_F(RecordFileTest, NeverTakesAStandardDescriptor) {
  const std::string source =
      temp_.Write("pic.bmp", std::string(kSourceSize, 'b'));
  const std::string screen = temp_.Join("pic.scr");
  const int status = RunInChild([&] {
    // The system gives out the lowest free descriptor, so with these three closed a plain open
    // would return 0 and the next one 1.
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    text::IoStatus io;
    RecordFile opened(io);
    opened.AssignFileName(source);
    opened.OpenRecordFile(kSourceSize);
    RecordFile created(io);
    created.AssignFileName(screen);
    created.CreateRecordFile(kScreenSize);
    // Both files must be open at this point, or the loop below would find the descriptors free for
    // the wrong reason.
    if (io.Pending() || !opened.IsOpen() || !created.IsOpen()) return 1;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      // F_GETFD fails on a closed descriptor, so any other result means the number was taken;
      // status 11, for example, names standard output.
      if (fcntl(fd, F_GETFD) != -1) return 10 + fd;
    }
    created.WriteRecord(Bytes(kScreenSize));
    created.CloseRecordFile();
    return io.Pending() ? 2 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(screen), AsString(Bytes(kScreenSize)));
  EXPECT_EQ(temp_.Names(), (std::vector<std::string>{"pic.bmp", "pic.scr"}));
}

// Fault: a target that was no regular file gave the new file the mode (and,
// for root, the owner) of whatever it led to: a link to /dev/null made a new
// file of mode 0666, a socket one of 0755, and a link to another user's file
// handed the new file to that user. The link itself is replaced, never
// written through; only a regular file that is replaced passes its mode and
// owner on, anything else gives a new file's mode.
TEST_F(RecordFileTest, OnlyAReplacedRegularFileGivesItsModeAndOwner) {
  const bool root = geteuid() == 0;
  // Without root the "other" user is the current one. The chown calls then still succeed and the
  // mode checks keep their worth, while the owner checks can no longer tell the two users apart.
  const uid_t other_uid = root ? kNobodyUid : geteuid();
  const gid_t other_gid = root ? kNobodyGid : getegid();
  const struct {
    const char* name;
    // Puts the target in place at `path` and gives it.
    std::function<void(const TempDir& dir, const std::string& path)> prepare;
    mode_t mode;
    bool owner_kept;  // the new file is the other user's
  } kCases[] = {
      {"link to a device of mode 0666",
       [](const TempDir&, const std::string& path) {
         ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
       },
       0644, false},
      {"socket",
       [](const TempDir&, const std::string& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The length must be strictly smaller, since copy adds no terminating zero; the zeroed
         // address supplies it and needs one byte of room.
         ASSERT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, path.size());
         ASSERT_EQ(
             bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
             0);
         // Closing the socket does not remove its name, so a target of type socket stays at the
         // path.
         close(fd);
         ASSERT_EQ(chmod(path.c_str(), 0755), 0);
       },
       0644, false},
      {"link to another user's file of mode 0640",
       [other_uid, other_gid](const TempDir& dir, const std::string& path) {
         const std::string target = dir.Write("target", "old", 0640);
         ASSERT_EQ(chown(target.c_str(), other_uid, other_gid), 0);
         ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
       },
       0644, false},
      {"another user's regular file of mode 0640",
       [other_uid, other_gid](const TempDir& dir, const std::string& path) {
         dir.Write("n.scr", "old", 0640);
         ASSERT_EQ(chown(path.c_str(), other_uid, other_gid), 0);
       },
       0640, true},
  };
  const mode_t old_mask = umask(022);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Join("n.scr");
    c.prepare(dir, path);
    // A failed ASSERT inside prepare returns only from that function, so the loop has to ask for
    // it. Leaving by break still reaches the umask reset below.
    if (::testing::Test::HasFatalFailure()) break;
    text::IoStatus io;
    RecordFile file(io);
    WriteScreenFile(file, path);
    ASSERT_FALSE(io.Pending()) << io.Code();
    struct stat st {};
    // lstat examines the name itself, so a link still in place would fail the regular file check
    // instead of passing for what it leads to.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    // Only the row with a replaced regular file expects the other user; everywhere else the new
    // file belongs to the one who runs the test.
    EXPECT_EQ(st.st_uid, c.owner_kept ? other_uid : geteuid());
    EXPECT_EQ(st.st_gid, c.owner_kept ? other_gid : getegid());
    EXPECT_EQ(ReadFile(path), AsString(Bytes(kScreenSize)));
    // Whatever a link led to is untouched.
    if (const std::string target = dir.Join("target");
        access(target.c_str(), F_OK) == 0) {
      // Of the four rows only the link to another user's file makes a "target", so the others skip
      // this check.
      EXPECT_EQ(ReadFile(target), "old");
    }
  }
  umask(old_mask);
}

}  // namespace
}  // namespace morvane::platform
