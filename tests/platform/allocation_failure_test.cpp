#include "platform/allocation_failure.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "gtest/gtest.h"
#include "support/sanitizers.hpp"

namespace morvane::platform {
namespace {

// More than any allocator can give, so that the request fails at once
// without touching memory.
std::size_t TooMuch() {
  volatile std::size_t size = std::numeric_limits<std::size_t>::max() / 4;
  return size;
}

__attribute__((noinline)) void AskOperatorNewForTooMuch() {
  ::operator delete(::operator new(TooMuch()));
}

// The string grows in the standard library's own code, which then asks
// operator new.
__attribute__((noinline)) void GrowAStringTooMuch(std::string& text) {
  text.reserve(text.max_size() - 1);
}

std::uintptr_t Start(void (*function)()) {
  return reinterpret_cast<std::uintptr_t>(function);
}

std::uintptr_t Start(void (*function)(std::string&)) {
  return reinterpret_cast<std::uintptr_t>(function);
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef MORVANE_ASAN
    GTEST_SKIP() << "the sanitizer's allocator ends the program instead";
#endif
    NoteAllocationFailures();
    TakeAllocationFailureAddress();
  }
  void TearDown() override { std::set_new_handler(nullptr); }
};

// Fault: the report for exhausted memory showed the address 0x00000000. The
// address noted is now the return address into the program's own function
// whose call failed, past the standard library's frames, as a failed file
// check gives its caller's.
TEST_F(AllocationFailureTest, NotesTheProgramsCallThatFailed) {
  const struct {
    const char* name;
    void (*fail)();
    std::uintptr_t start;
    // Whether the standard library's own code that asked is compiled into
    // the program: clang instantiates the string's growth here instead of
    // calling the shared library's, so its frame is the program's first.
    bool asked_from_inside_the_program;
  } kCases[] = {
      {"operator new", [] { AskOperatorNewForTooMuch(); },
       Start(AskOperatorNewForTooMuch), false},
      {"a string's growth",
       [] {
         std::string text = "x";
         GrowAStringTooMuch(text);
       },
       Start(GrowAStringTooMuch),
#ifdef __clang__
       true
#else
       false
#endif
      },
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.fail(), std::bad_alloc);
    const std::uintptr_t address = TakeAllocationFailureAddress();
    if (c.asked_from_inside_the_program) {
      // In the program's own code, never the address 0.
      Dl_info asked{}, program{};
      ASSERT_NE(dladdr(reinterpret_cast<void*>(address), &asked), 0);
      ASSERT_NE(dladdr(reinterpret_cast<void*>(c.start), &program), 0);
      EXPECT_EQ(asked.dli_fbase, program.dli_fbase);
    } else {
      // Inside the small function that asked, just after its call.
      EXPECT_GT(address, c.start);
      EXPECT_LT(address, c.start + 256);
    }
    EXPECT_EQ(TakeAllocationFailureAddress(), 0u) << "not forgotten";
  }
}

TEST_F(AllocationFailureTest, NothingIsNotedWithoutAFailure) {
  std::string text(1000, 'x');
  EXPECT_EQ(TakeAllocationFailureAddress(), 0u);
}

}  // namespace
}  // namespace morvane::platform
