#pragma once

// MORVANE_ASAN is defined in a build under AddressSanitizer, whose allocator
// aborts on exhausted memory instead of throwing std::bad_alloc, so tests of
// a real allocation failure skip there.
#if defined(__SANITIZE_ADDRESS__)
#define MORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_ASAN 1
#endif
#endif
