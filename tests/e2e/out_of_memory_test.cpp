// Exhausted memory end to end: the real binary under an address-space limit.
// In the interactive program, in a pseudo-terminal read by libvterm, entering
// a directory whose listing does not fit ends the program with the fatal
// report, the terminal restored; on the command line a picture that does not
// fit is one failed file of the batch.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>

#include "app/run_morvane.hpp"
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

// The PNG checksum of `bytes`.
std::uint32_t Crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char byte : bytes) {
    crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFU;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

void PutChunk(std::string& png, const std::string& type,
              const std::string& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  png += type + data;
  PutBigEndian(png, Crc32(type + data));
}

// A grey PNG of `width` x `height` pixels at 1 bit a pixel, its pixel data
// stored uncompressed: a picture far bigger in memory than on disk.
std::string BigGreyPng(std::uint32_t width, std::uint32_t height) {
  const std::string row = '\0' + std::string((width + 7) / 8, '\x55');
  std::string pixels;
  pixels.reserve(row.size() * height);
  for (std::uint32_t y = 0; y < height; ++y) pixels += row;
  // A zlib stream of stored blocks and its Adler-32.
  std::string stream = "\x78\x01";
  for (std::size_t at = 0; at < pixels.size(); at += 65535) {
    const std::size_t size = std::min<std::size_t>(65535, pixels.size() - at);
    stream += static_cast<char>(at + size == pixels.size() ? 1 : 0);
    const auto length = static_cast<std::uint16_t>(size);
    for (const std::uint16_t half :
         {length, static_cast<std::uint16_t>(~length)}) {
      stream += static_cast<char>(half & 0xFF);
      stream += static_cast<char>(half >> 8);
    }
    stream.append(pixels, at, size);
  }
  std::uint32_t a = 1, b = 0;
  for (const char byte : pixels) {
    a = (a + static_cast<std::uint8_t>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(stream, (b << 16) | a);

  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", stream);
  PutChunk(png, "IEND", "");
  return png;
}

// Fault: a picture of a command-line batch that did not fit in memory ended
// the whole run with "morvane: Out of memory", naming no file, and the files
// after it were never converted. It is now one failed file: its line names
// it, and the batch goes on.
TEST(OutOfMemoryTest, APictureThatDoesNotFitFailsAloneInABatch) {
#ifdef MORVANE_ASAN
  GTEST_SKIP() << "the sanitizer cannot run under an address-space limit";
#endif
  TempDir dir;
  // 10000 x 10000 pixels take hundreds of megabytes once decoded.
  dir.Write("p10k.png", BigGreyPng(10000, 10000));
  const std::string bitmap = MakeSampleBitmap(5);
  dir.Write("next.bmp", bitmap);
  const ProgramRun run = RunMorvane({"--mono", "p10k.png", "next.bmp"}, [&dir] {
    const rlimit limit{200000 * 1024, 200000 * 1024};
    return chdir(dir.path().c_str()) == 0 && setrlimit(RLIMIT_AS, &limit) == 0;
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "morvane: p10k.png: out of memory\n");
  EXPECT_EQ(run.out,
            "File : p10k.png\nFile : next.bmp\nConverting\n"
            "Saving : next.scr\nSuccesfully completed.\n");
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"next.bmp", "next.scr", "p10k.png"}));
  EXPECT_EQ(ReadFile(dir.Join("next.scr")), ExpectedScreenFile(bitmap));
}

}  // namespace
}  // namespace morvane::testing
