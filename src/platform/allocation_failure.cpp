#include "platform/allocation_failure.hpp"

#include <dlfcn.h>
#include <unwind.h>

#include <atomic>
#include <new>

namespace morvane::platform {
namespace {

std::atomic<std::uintptr_t> failure_address{0};

// The load address of the object (the program, a library) holding `address`.
const void* ObjectBase(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

struct Walk {
  // Where the handler returns to, in operator new.
  std::uintptr_t into_operator_new = 0;
  // Where the program's own code is loaded.
  const void* program_base = nullptr;
  bool past_operator_new = false;
  std::uintptr_t found = 0;
};

// Each frame gives the address its call returns to. The frames after
// operator new's are its callers: the standard library's (a string growing,
// say) and then the program's own, where the walk stops.
_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* argument) {
  Walk& walk = *static_cast<Walk*>(argument);
  const std::uintptr_t address = _Unwind_GetIP(context);
  if (!walk.past_operator_new) {
    walk.past_operator_new = address == walk.into_operator_new;
    return _URC_NO_REASON;
  }
  if (ObjectBase(reinterpret_cast<const void*>(address)) == walk.program_base) {
    walk.found = address;
    return _URC_END_OF_STACK;
  }
  return _URC_NO_REASON;
}

// Called by operator new when the allocator has failed; memory is short, so
// it allocates nothing: the unwinder's walk and dladdr take none.
__attribute__((noinline)) void OnAllocationFailure() {
  Walk walk;
  walk.into_operator_new =
      reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  walk.program_base =
      ObjectBase(reinterpret_cast<const void*>(&OnAllocationFailure));
  _Unwind_Backtrace(VisitFrame, &walk);
  // Without the program's frame, operator new's own address is still where
  // the failure came from.
  failure_address.store(walk.found != 0 ? walk.found : walk.into_operator_new);
  throw std::bad_alloc();
}

}  // namespace

void NoteAllocationFailures() { std::set_new_handler(OnAllocationFailure); }

std::uintptr_t TakeAllocationFailureAddress() {
  return failure_address.exchange(0);
}

}  // namespace morvane::platform
