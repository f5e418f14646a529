/*
 * Loads a library that is present and one that is absent, and checks what the object reports and
 * finds in each case, also after moves.
 */
#include "platform/shared_library.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace morvane::platform {
namespace {

using GetPid = pid_t (*)();

TEST(SharedLibraryTest, FindsTheFunctionsOfALoadedLibrary) {
  const SharedLibrary libc("libc.so.6");
  ASSERT_TRUE(libc.Loaded()) << libc.Error();
  EXPECT_EQ(libc.Error(), "");
  const auto get_pid = reinterpret_cast<GetPid>(libc.Find("getpid"));
  // Ends the test on null, because the next check calls through this pointer.
  ASSERT_NE(get_pid, nullptr);
  EXPECT_EQ(get_pid(), getpid());
  EXPECT_EQ(libc.Find("morvane_no_such_symbol"), nullptr);
}

TEST(SharedLibraryTest, AMissingLibrarySaysWhyAndFindsNothing) {
  const SharedLibrary missing("libmorvane-missing.so.7");
  EXPECT_FALSE(missing.Loaded());
  // Only the library's name must appear in the message; its other wording is free.
  EXPECT_NE(missing.Error().find("libmorvane-missing.so.7"), std::string::npos)
      << missing.Error();
  EXPECT_EQ(missing.Find("getpid"), nullptr);
}

TEST(SharedLibraryTest, AMoveHandsTheLibraryOver) {
  SharedLibrary first("libc.so.6");
  SharedLibrary second(std::move(first));
  EXPECT_FALSE(first.Loaded());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(first.Find("getpid"), nullptr);
  ASSERT_TRUE(second.Loaded());
  // Starts out not loaded, so that a loaded `third` after the assignment shows the state came from
  // `second`.
  SharedLibrary third("libmorvane-missing.so.7");
  third = std::move(second);
  ASSERT_TRUE(third.Loaded());
  EXPECT_NE(third.Find("getpid"), nullptr);
}

}  // namespace
}  // namespace morvane::platform
