#include "app/escaped_exception.hpp"

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "platform/allocation_failure.hpp"
#include "platform/standard_streams.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::app {

// Not inlined, so that the return address is in the handler that called it.
__attribute__((noinline)) int ReportEscapedException() {
  std::uintptr_t address =
      reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  std::string message;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
    if (const std::uintptr_t failed = platform::TakeAllocationFailureAddress();
        failed != 0) {
      address = failed;
    }
  } catch (const std::exception& exception) {
    // The text may hold anything, a path for one: shown so that none of its
    // bytes can act on the terminal.
    message = text::ShowableText(exception.what());
  } catch (...) {
  }
  if (message.empty()) message = "Unknown exception";
  platform::WriteStandardOutput(
      text::FatalReport(static_cast<std::uint32_t>(address), message));
  platform::WriteStandardError("morvane: " + message + "\n");
  return text::kFatalExitStatus;
}

}  // namespace morvane::app
