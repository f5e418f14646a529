// What the list's start loads. libpng serves only the picture conversion of
// --to-png and the reading of PNG pictures, and is loaded when those run:
// at every start of the list it would cost about 6 % of the time to the
// first frame. giflib and libjpeg are loaded only to read their pictures,
// and the picture modes' arithmetic needs no libm.
#include <string>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/sanitizers.hpp"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(StartLibrariesTest, TheListRunsWithoutThePictureLibrary) {
  TempDir dir;
  dir.Write("A.BMP", MakeSampleBitmap(1));
  PtySession session(ProgramIn(dir.path(), 80, 25));
  ASSERT_TRUE(session.WaitForText("Selected : 0"));
  const std::string mapped =
      ReadFile("/proc/" + std::to_string(session.ProgramPid()) + "/maps");
  // The program's own libraries are there, so the reading is the program's.
  EXPECT_THAT(mapped, HasSubstr("libncursesw"));
  EXPECT_THAT(mapped, Not(HasSubstr("libpng")));
  EXPECT_THAT(mapped, Not(HasSubstr("libgif")));
  EXPECT_THAT(mapped, Not(HasSubstr("libjpeg")));
#ifndef MORVANE_ASAN
  // The conversions' arithmetic is the program's own (picture/plain_math):
  // the C library's libm would be mapped and relocated at every start. (The
  // sanitizers' runtime brings libm with it.)
  EXPECT_THAT(mapped, Not(HasSubstr("/libm.so")));
  EXPECT_THAT(mapped, Not(HasSubstr("/libm-")));
#endif
}

}  // namespace
}  // namespace morvane::testing
