#pragma once

#include <string>
#include <string_view>

namespace morvane::platform {

// Splits a native path at its last "/": dir is everything through it, ext runs
// from the last "." of the rest (empty without one), name is what precedes
// it. A doubled "/" stays in dir.
void SplitPath(std::string_view path, std::string& dir, std::string& name,
               std::string& ext);

// The absolute path of the current directory; ends in "/" only at the root.
// Paths of any length are given whole. When the current directory has no path
// (it was removed), "." is given: paths made from it still lead into the
// directory the process is in, where file operations fail with their own
// error, and ".." still leads back up.
std::string GetCurrentDirectory();

// False on failure; no error is left pending.
bool SetCurrentDirectory(const std::string& path);

}  // namespace morvane::platform
