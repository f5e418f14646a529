/*
 * Checks the text that turns a file's bytes into source for Z80 assemblers and for C and C++. The
 * first tests compare names and short includes with literal text and need no tool. The fixture's
 * tests go the whole way round: bytes become an include, a small program includes it, a real
 * assembler or compiler builds that, and what comes out is compared with what went in.
 * IncludeIdentifier links the two, since the programs must spell the labels just as the include
 * defines them.
 */
#include "spectrum/include_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"

namespace morvane::spectrum {
namespace {

using testing::Quoted;
using testing::RunTool;
using testing::TempDir;
using testing::ToolInstalled;

// In these cases each run of characters other than ASCII letters and digits becomes one
// underscore, and runs at either end are dropped: "1 title (final).scr" gives 1_title_final_scr.
// The prefix file_ then goes before a leading digit, before a single word such as hl, which is
// also a register, and before static_cast, a C++ keyword. With nothing left, the name is
// file_data.
TEST(IncludeIdentifierTest, NamesBecomeLabelsEveryAssemblerAndCompilerTakes) {
  struct Case {
    const char* name;
    const char* identifier;
  };
  for (const Case& c : {
           Case{"title.scr", "title_scr"},
           Case{"title.scr.zx0", "title_scr_zx0"},
           Case{"Title.SCR", "Title_SCR"},
           Case{"1 title (final).scr", "file_1_title_final_scr"},
           Case{"1 title (final).scr.zx0", "file_1_title_final_scr_zx0"},
           Case{"(final).scr", "final_scr"},
           Case{"my__pic.scr", "my_pic_scr"},
           Case{"_tmp.scr", "tmp_scr"},
           Case{"caf\xC3\xA9.scr", "caf_scr"},
           Case{"\xC3\xA9t\xC3\xA9.scr", "t_scr"},
           Case{"\xFF\xFE.scr", "file_scr"},
           Case{"pic!", "file_pic"},
           Case{"a", "file_a"},
           Case{"hl", "file_hl"},
           Case{"static.cast", "file_static_cast"},
           Case{"", "file_data"},
           Case{"...", "file_data"},
       }) {
    EXPECT_EQ(IncludeIdentifier(c.name), c.identifier) << c.name;
  }
}

// A screen's worth of bytes that are not all alike.
std::vector<std::uint8_t> SomeBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // 37 is odd, so each 256 bytes from a multiple of 256 hold every value once, and i / 256
    // shifts the next 256 so that they do not repeat the last. Byte 7 is 259, cut to 0x03.
    bytes[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
  }
  return bytes;
}

std::vector<std::uint8_t> AsBytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(AssemblerIncludeTest, TheTextOfAShortFile) {
  EXPECT_EQ(AssemblerInclude("1 title (final).scr.zx0",
                             std::vector<std::uint8_t>{0x00, 0x0F, 0xA5}),
            "; 1 title (final).scr.zx0: 3 bytes\n"
            "file_1_title_final_scr_zx0_len: EQU 3\n"
            "file_1_title_final_scr_zx0:\n"
            "\tDEFB $00,$0F,$A5\n");
  EXPECT_THROW(AssemblerInclude("x.scr", {}), std::invalid_argument);
}

TEST(AssemblerIncludeTest, LinesOfSixteenBytes) {
  const std::string text = AssemblerInclude("t.scr", SomeBytes(33));
  // Byte 15 is 555, cut to $2B, and ends the first line without a comma; byte 16 is 592, cut to
  // $50, and opens the next.
  EXPECT_NE(text.find("t_scr:\n\tDEFB $00,$25,$4A,$6F,$94,$B9,$DE,$03,$28,"
                      "$4D,$72,$97,$BC,$E1,$06,$2B\n\tDEFB $50,"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\tDEFB $A0\n"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST(AssemblerIncludeTest, AControlCharacterInTheNameCannotEndTheComment) {
  // A newline kept as it is would end the comment after the a, and the assembler would read the
  // rest of the name as code.
  const std::string text =
      AssemblerInclude("a\nb\x7F.scr", std::vector<std::uint8_t>{1});
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "; a?b?.scr: 1 byte\n");
}

TEST(CIncludeTest, TheTextOfAShortFile) {
  EXPECT_EQ(CInclude("title.scr", std::vector<std::uint8_t>{0x00, 0x0F, 0xA5}),
            "#pragma once\n"
            "\n"
            "/* title.scr: 3 bytes */\n"
            "static const unsigned char title_scr[] = {\n"
            "  0x00, 0x0F, 0xA5,\n"
            "};\n"
            "enum { title_scr_len = 3 };\n");
  EXPECT_THROW(CInclude("x.scr", {}), std::invalid_argument);
}

TEST(CIncludeTest, NothingInTheNameCanEndTheComment) {
  // Star and slash each become a question mark, so the pair that ends a C comment is gone.
  const std::string text = CInclude("a*/b\n.scr", std::vector<std::uint8_t>{1});
  EXPECT_NE(text.find("/* a??b?.scr: 1 byte */\n"), std::string::npos) << text;
}

// Assembled and compiled by the tools a Spectrum build uses, each include
// gives the bytes back; the length constant is checked by what it assembles
// or compiles to as well.
class IncludeTools : public ::testing::Test {
 protected:
  // The first name needs the file_ prefix, and a and af are Z80 registers at the head of a label.
  // The last is 247 + 8 = 255 characters, before _len is added.
  const std::vector<std::string> names_ = {
      "1 title (final).scr.zx0",
      "a.scr",
      "af.scr",
      "loading screen.scr",
      // As long as a file's name can be.
      std::string(247, 'x') + ".scr.zx0",
  };

  TempDir dir_;
};

TEST_F(IncludeTools, PasmoAndZ80asmAssembleTheBytesBack) {
  const std::vector<std::uint8_t> bytes = SomeBytes(6912);
  // Both tools are looked for before either runs, so one missing skips the whole test.
  for (const char* tool : {"pasmo", "z80asm"}) {
    if (!ToolInstalled(tool)) {
      GTEST_SKIP() << tool
                   << " is not installed (scripts/deps test installs it)";
    }
  }
  for (const std::string& name : names_) {
    dir_.Write("screen.asm", AssemblerInclude(name, bytes));
    // The program: the bytes, then the length constant as a word.
    const std::string program = dir_.Write(
        "program.asm", "\tORG 32768\n\tINCLUDE \"screen.asm\"\n\tDEFW " +
                           IncludeIdentifier(name) + "_len\n");
    const std::vector<std::uint8_t> expected = [&] {
      std::vector<std::uint8_t> all = bytes;
      // DEFW stores the low byte first: 6912 is 0x1B00, so 0x00 and then 0x1B follow the bytes.
      all.push_back(6912 & 0xFF);
      all.push_back(6912 >> 8);
      return all;
    }();
    const std::string pasmo_out = dir_.Join("pasmo.bin");
    testing::ToolRun run = RunTool("cd " + Quoted(dir_.path()) + " && pasmo " +
                                   Quoted(program) + " " + Quoted(pasmo_out));
    // The output file is reused for each name, so a failed run has to stop here, or the last
    // name's bytes could be compared.
    ASSERT_EQ(run.status, 0) << name << ": " << run.output;
    EXPECT_EQ(AsBytes(testing::ReadFile(pasmo_out)), expected) << name;

    const std::string z80asm_out = dir_.Join("z80asm.bin");
    run = RunTool("cd " + Quoted(dir_.path()) + " && z80asm -o " +
                  Quoted(z80asm_out) + " " + Quoted(program));
    ASSERT_EQ(run.status, 0) << name << ": " << run.output;
    EXPECT_EQ(AsBytes(testing::ReadFile(z80asm_out)), expected) << name;
  }
}

// An array typedef at file scope compiles without complaint only if the length is a constant
// expression. The built program exits with 3 if the array's size differs from the length and with
// 4 if not all bytes were written, so the status tells which went wrong.
TEST_F(IncludeTools, TheHeaderCompiledAsCAndAsCxxGivesTheBytesBack) {
  const std::vector<std::uint8_t> bytes = SomeBytes(6144);
  struct Compiler {
    const char* path;
    const char* source;
    const char* standard;
  };
  for (const Compiler& compiler :
       {Compiler{MORVANE_CXX_COMPILER, "main.cpp", "-std=c++20"},
        Compiler{MORVANE_C_COMPILER, "main.c", "-std=c99"}}) {
    for (const std::string& name : names_) {
      dir_.Write("screen.h", CInclude(name, bytes));
      const std::string identifier = IncludeIdentifier(name);
      // Included twice, as headers are: #pragma once keeps it one.
      const std::string source = dir_.Write(
          compiler.source,
          "#include <stdio.h>\n#include \"screen.h\"\n#include \"screen.h\"\n"
          "typedef char length_is_constant[" +
              identifier +
              "_len];\n"
              "int main(void) {\n"
              "  if (sizeof " +
              identifier + " != " + identifier +
              "_len) return 3;\n"
              "  return fwrite(" +
              identifier + ", 1, " + identifier +
              "_len, stdout) == " + identifier +
              "_len ? 0 : 4;\n"
              "}\n");
      const std::string program = dir_.Join("program");
      testing::ToolRun run =
          RunTool(Quoted(compiler.path) + " " + compiler.standard +
                  " -Wall -Wextra -Wpedantic -Werror -o " + Quoted(program) +
                  " " + Quoted(source));
      ASSERT_EQ(run.status, 0)
          << compiler.path << ", " << name << ": " << run.output;
      const std::string out = dir_.Join("out.bin");
      run = RunTool(Quoted(program) + " >" + Quoted(out));
      ASSERT_EQ(run.status, 0) << compiler.path << ", " << name;
      EXPECT_EQ(AsBytes(testing::ReadFile(out)), bytes)
          << compiler.path << ", " << name;
    }
  }
}

}  // namespace
}  // namespace morvane::spectrum
