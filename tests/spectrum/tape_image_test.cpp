#include "spectrum/tape_image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::spectrum {
namespace {

using testing::Quoted;
using testing::RunTool;
using testing::TempDir;
using testing::ToolInstalled;

TEST(TapeNameFor, KeepsPrintableAsciiAndReplacesEachOtherCharacterOnce) {
  struct Case {
    std::string source;
    std::string expected;
  };
  const Case cases[] = {
      {"LOGO", "LOGO"},
      {"a b~!", "a b~!"},
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"ABCDEFGHIJK", "ABCDEFGHIJ"},
      {"caf\xC3\xA9", "caf_"},             // one two-byte character
      {"\xE6\x97\xA5\xE6\x9C\xAC", "__"},  // two three-byte characters
      {"\xF0\x9F\x98\x80x", "_x"},         // a four-byte character
      {"e\xCC\x81", "e_"},                 // a combining accent
      {"tab\there", "tab_here"},           // a control character
      {"\x7F", "_"},                       // DEL is not printable
      {"\xFF\xFE", "__"},                  // each invalid byte is one
      {"\xC3", "_"},                       // a cut-off sequence
      {std::string("a\0b", 3), "a_b"},
      // Cut after replacing: the multi-byte characters count as one each.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9",
       "__________"},
      {"", "_"},
  };
  for (const Case& c : cases) {
    const std::string name = TapeNameFor(c.source);
    EXPECT_EQ(name, c.expected) << "source: " << c.source;
    EXPECT_TRUE(IsValidTapeName(name)) << "source: " << c.source;
  }
}

TEST(IsValidTapeName, OneToTenPrintableAsciiCharacters) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"A", true},
      {"ABCDEFGHIJ", true},
      {"  spaced  ", true},
      {"~!@#$%^&*(", true},
      {"", false},
      {"ABCDEFGHIJK", false},
      {"tab\t", false},
      {"\x7F", false},
      {"caf\xC3\xA9", false},
      {std::string("a\0", 2), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidTapeName(c.name), c.valid) << "name: " << c.name;
  }
}

// A screen with one known display byte and plain attributes, so the screen
// block's checksum is known without computing it: 0xFF ^ 0x5A (the 768
// attribute bytes cancel out).
std::vector<std::uint8_t> KnownScreen() {
  std::vector<std::uint8_t> screen(kFullScreenSize, 0x00);
  std::fill(screen.begin() + 6144, screen.end(), 0x38);
  screen[100] = 0x5A;
  return screen;
}

TEST(BuildTapeImage, WritesTheFourBlocksByteForByte) {
  const std::vector<std::uint8_t> screen = KnownScreen();
  const std::vector<std::uint8_t> tape = BuildTapeImage("LOGO", screen);

  const std::vector<std::uint8_t> before_screen = {
      // Program header: length 19, flag, type 0, name, program length 18,
      // autostart line 10, program length again, checksum.
      0x13, 0x00, 0x00, 0x00, 'L', 'O', 'G', 'O', ' ', ' ', ' ', ' ', ' ', ' ',
      0x12, 0x00, 0x0A, 0x00, 0x12, 0x00, 0x01,
      // Program: length 20, flag, line 10 (most significant byte first),
      // line length 14, LOAD "" SCREEN$ : PAUSE 0 and its number form,
      // ENTER, checksum.
      0x14, 0x00, 0xFF, 0x00, 0x0A, 0x0E, 0x00, 0xEF, 0x22, 0x22, 0xAA, 0x3A,
      0xF2, 0x30, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x45,
      // Bytes header: length 19, flag, type 3, name, 6912, 16384, 32768,
      // checksum.
      0x13, 0x00, 0x00, 0x03, 'L', 'O', 'G', 'O', ' ', ' ', ' ', ' ', ' ', ' ',
      0x00, 0x1B, 0x00, 0x40, 0x00, 0x80, 0xD3,
      // Screen block: length 6914, flag.
      0x02, 0x1B, 0xFF};
  ASSERT_EQ(tape.size(), before_screen.size() + kFullScreenSize + 1);
  EXPECT_EQ(std::vector<std::uint8_t>(tape.begin(),
                                      tape.begin() + before_screen.size()),
            before_screen);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(),
                         tape.begin() + before_screen.size()));
  EXPECT_EQ(tape.back(), 0xFF ^ 0x5A);
}

TEST(BuildTapeImage, PadsTheNameAndRefusesBadInput) {
  const std::vector<std::uint8_t> screen = KnownScreen();
  const std::vector<std::uint8_t> full = BuildTapeImage("ABCDEFGHIJ", screen);
  EXPECT_EQ(std::string(full.begin() + 4, full.begin() + 14), "ABCDEFGHIJ");
  EXPECT_EQ(std::string(full.begin() + 47, full.begin() + 57), "ABCDEFGHIJ");
  const std::vector<std::uint8_t> one = BuildTapeImage("x", screen);
  EXPECT_EQ(std::string(one.begin() + 4, one.begin() + 14), "x         ");

  EXPECT_THROW(BuildTapeImage("", screen), std::invalid_argument);
  EXPECT_THROW(BuildTapeImage("ABCDEFGHIJK", screen), std::invalid_argument);
  EXPECT_THROW(BuildTapeImage("a\nb", screen), std::invalid_argument);
  EXPECT_THROW(BuildTapeImage("LOGO", std::span(screen).first(6144)),
               std::invalid_argument);
}

// The checks below read the tape with the tape tools of the Fuse emulator,
// as a user checking the file would.
class TapeTools : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"tzxlist", "listbasic"}) {
      if (!ToolInstalled(tool)) {
        GTEST_SKIP() << tool
                     << " is not installed (Debian package "
                        "fuse-emulator-utils; scripts/deps test installs it)";
      }
    }
  }

  std::string WriteTape(const std::string& tape_name) {
    std::vector<std::uint8_t> screen(kFullScreenSize);
    for (std::size_t i = 0; i < screen.size(); ++i) {
      screen[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    return dir_.Write("LOGO.tap",
                      testing::AsText(BuildTapeImage(tape_name, screen)));
  }

  TempDir dir_;
};

TEST_F(TapeTools, TzxlistShowsTheProgramAndTheScreenWithGoodChecksums) {
  const std::string tape = WriteTape("LOGO");
  const testing::ToolRun run = RunTool("tzxlist " + Quoted(tape));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string& out = run.output;

  EXPECT_NE(out.find("Program: \"LOGO      \" LINE 10\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Bytes: \"LOGO      \" SCREEN$  16384, 6912\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("--= Block #3 =--"), std::string::npos) << out;
  EXPECT_EQ(out.find("--= Block #4 =--"), std::string::npos) << out;
  std::size_t passes = 0;
  for (std::size_t at = out.find("(PASS)"); at != std::string::npos;
       at = out.find("(PASS)", at + 1)) {
    ++passes;
  }
  EXPECT_EQ(passes, 4u) << out;
  EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
}

TEST_F(TapeTools, ListbasicListsTheOneLineProgram) {
  const std::string tape = WriteTape("~ name ~");
  const testing::ToolRun run = RunTool("listbasic " + Quoted(tape));
  ASSERT_EQ(run.status, 0) << run.output;
  // listbasic writes a space after the SCREEN$ keyword, as the Spectrum
  // lists it.
  EXPECT_EQ(run.output, "   10 LOAD \"\"SCREEN$ : PAUSE 0\n");
}

}  // namespace
}  // namespace morvane::spectrum
