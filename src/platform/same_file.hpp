#pragma once

#include <string>

namespace morvane::platform {

// True when both paths name one existing file (the same device and inode),
// for example through a link or a case-insensitive file system. False when
// either cannot be examined.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace morvane::platform
