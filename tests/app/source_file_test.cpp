#include "convert/source_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace morvane::app {
namespace {

namespace fs = std::filesystem;

// The path is split once, at its last "/" and the last "." after it, and
// kept whole: case, several dots, no dot, bytes that are no UTF-8, "\" and
// ":" (ordinary in POSIX names), a doubled "/", and names far beyond 255
// characters, none of it cut.
TEST(SourceFileTest, SplitsThePathOnceAndKeepsItWhole) {
  const std::string long_name(300, 'n');
  struct Case {
    std::string path;
    std::string dir;
    std::string name;
    std::string ext;
    std::string screen;
  };
  const Case cases[] = {
      {"logo.bmp", "", "logo", ".bmp", "logo.scr"},
      {"/pics/LOGO.BMP", "/pics/", "LOGO", ".BMP", "/pics/LOGO.scr"},
      {"Mixed.Case.Bmp", "", "Mixed.Case", ".Bmp", "Mixed.Case.scr"},
      {"README", "", "README", "", "README.scr"},
      {"a.d/README", "a.d/", "README", "", "a.d/README.scr"},
      {".hidden", "", "", ".hidden", ".scr"},
      {"back\\slash:colon.bmp", "", "back\\slash:colon", ".bmp",
       "back\\slash:colon.scr"},
      {"bad\xFF\xFE\x0A\x1B.bmp", "", "bad\xFF\xFE\x0A\x1B", ".bmp",
       "bad\xFF\xFE\x0A\x1B.scr"},
      {"x//y.bmp", "x//", "y", ".bmp", "x//y.scr"},
      {"//y.bmp", "//", "y", ".bmp", "//y.scr"},
      {"-", "", "-", "", "-.scr"},
      {long_name + ".bmp", "", long_name, ".bmp", long_name + ".scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const convert::SourceFile file(c.path);
    EXPECT_EQ(file.Path(), c.path);
    EXPECT_EQ(file.Dir(), c.dir);
    EXPECT_EQ(file.Name(), c.name);
    EXPECT_EQ(file.Ext(), c.ext);
    EXPECT_EQ(file.Beside(".scr"), c.screen);
    EXPECT_EQ(file.Reported(c.path), c.path)
        << "a given path is reported as given";
  }
}

// A file chosen in the list is opened by its name, relative to the current
// directory, and reported by the current directory's path.
TEST(SourceFileTest, AFileOfTheCurrentDirectoryIsReportedByItsWholePath) {
  testing::TempDir dir;
  testing::CurrentDirectory here(dir.path());
  const convert::SourceFile file =
      convert::SourceFile::InCurrentDirectory("GAME.BMP");
  EXPECT_EQ(file.Path(), "GAME.BMP");
  EXPECT_EQ(file.Name(), "GAME");
  EXPECT_EQ(file.Ext(), ".BMP");
  EXPECT_EQ(file.Beside(".tap"), "GAME.tap");
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(file.Reported("GAME.BMP"), cwd + "/GAME.BMP");
  EXPECT_EQ(file.Reported("GAME.scr"), cwd + "/GAME.scr");
  EXPECT_EQ(file.Reported("/elsewhere/x"), "/elsewhere/x");
  EXPECT_EQ(file.Reported(""), "");
}

// In the root the "/" goes in after the root's own "/": "//x.bmp" names
// the file just as well.
TEST(SourceFileTest, AFileInTheRootGetsADoubledSlash) {
  testing::CurrentDirectory root("/");
  const convert::SourceFile file =
      convert::SourceFile::InCurrentDirectory("x.bmp");
  EXPECT_EQ(file.Reported(file.Path()), "//x.bmp");
  EXPECT_TRUE(fs::equivalent("//", "/"));
}

}  // namespace
}  // namespace morvane::app
