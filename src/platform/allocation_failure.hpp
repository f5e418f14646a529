#pragma once

#include <cstdint>

namespace morvane::platform {

// Makes operator new note where the program asked for memory it could not
// get before it throws std::bad_alloc, as it would have anyway: the return
// address, in the program's own code, of the call that led to the failed
// allocation. That is the address the fatal report shows for exhausted
// memory, as it shows the caller of the failed check for a failed file
// operation.
void NoteAllocationFailures();

// The address noted at the last failed allocation, which is then forgotten;
// 0 when none was noted.
std::uintptr_t TakeAllocationFailureAddress();

}  // namespace morvane::platform
