// What reaches the top of the program without being one of its own errors:
// the fatal report with the exception's text, status 217, and nothing left
// of the conversion it came out of.
#include "app/escaped_exception.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/allocation_failure.hpp"
#include "platform/record_file.hpp"
#include "support/child_process.hpp"
#include "support/sanitizers.hpp"
#include "support/temp_dir.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

using testing::ReadFile;
using testing::RunInChild;
using testing::TempDir;

struct Ending {
  int status = -1;
  std::string out;
  std::string err;
};

// In a child whose standard output and error are files: a conversion's
// screen file is under way in `dir` when `fail` throws, and the exception
// is caught at the top as main and the interactive program catch it.
Ending FailDuringAConversion(const TempDir& dir,
                             const std::function<void()>& fail) {
  TempDir capture;
  const std::string out_path = capture.Join("out");
  const std::string err_path = capture.Join("err");
  Ending ending;
  ending.status = RunInChild([&] {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) return 250;
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    platform::NoteAllocationFailures();
    try {
      text::IoStatus io;
      platform::RecordFile screen(io);
      screen.AssignFileName(dir.Join("pic.scr"));
      screen.CreateRecordFile(6144);
      if (!screen.IsOpen() || dir.Names().size() != 1) return 251;
      fail();
      return 252;
    } catch (...) {
      return ReportEscapedException();
    }
  });
  ending.out = ReadFile(out_path);
  ending.err = ReadFile(err_path);
  return ending;
}

struct NotAnException {};

std::size_t TooMuch() {
  volatile std::size_t size = std::numeric_limits<std::size_t>::max() / 4;
  return size;
}

// Fault: only the program's own errors and exhausted memory were caught;
// anything else (a std::out_of_range from .at(), a std::logic_error) ended
// the program through std::terminate, with no report and no unwinding, so
// the terminal stayed raw and the temporary file stayed. And exhausted
// memory was reported at the address 0x00000000.
TEST(EscapedExceptionTest, TheFatalReportWithTheExceptionsTextAndNothingLeft) {
  const struct {
    const char* name;
    std::function<void()> fail;
    const char* message;
    bool needs_real_allocator;
  } kCases[] = {
      {"out_of_range from .at()", [] { (void)std::vector<int>(3).at(7); },
       "vector::_M_range_check: __n \\(which is 7\\) >= this->size\\(\\) "
       "\\(which is 3\\)",
       false},
      {"logic_error", [] { throw std::logic_error("the list is empty"); },
       "the list is empty", false},
      {"a text that would act on the terminal",
       [] { throw std::runtime_error("bad\x1B[2J name"); },
       "bad\xE2\x86\x90\\[2J name", false},
      {"not a std::exception", [] { throw NotAnException(); },
       "Unknown exception", false},
      {"bad_alloc thrown", [] { throw std::bad_alloc(); }, "Out of memory",
       false},
      {"memory exhausted", [] { ::operator delete(::operator new(TooMuch())); },
       "Out of memory", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
#ifdef MORVANE_ASAN
    if (c.needs_real_allocator) continue;  // the sanitizer's would abort
#endif
    TempDir dir;
    const Ending ending = FailDuringAConversion(dir, c.fail);
    EXPECT_EQ(ending.status, 217);
    const std::regex report(
        "An unhandled exception occurred at 0x[0-9A-F]{8} :\r\n" +
        std::string(c.message) + "\r\n\r\n");
    EXPECT_TRUE(std::regex_match(ending.out, report)) << ending.out;
    EXPECT_EQ(ending.out.find("0x00000000"), std::string::npos) << ending.out;
    EXPECT_TRUE(std::regex_match(
        ending.err, std::regex("morvane: " + std::string(c.message) + "\n")))
        << ending.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << "a file was left";
  }
}

}  // namespace
}  // namespace morvane::app
