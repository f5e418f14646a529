#pragma once

#include <string>
#include <vector>

namespace morvane::testing {

// Files that are no regular files, as a user may have them under a
// picture's name.
enum class SpecialFile {
  kFifo,
  // A character device of a major number no driver has: opening it fails
  // (ENXIO), as for a device whose hardware is gone.
  kDeviceWithoutDriver,
  // A socket bound to the name, nobody listening any more.
  kSocket,
  // A link to /dev/null, which opens and reads as empty.
  kLinkToNullDevice,
};

struct SpecialFileCase {
  SpecialFile kind;
  const char* what;
};

// Every kind, for tables of cases.
std::vector<SpecialFileCase> AllSpecialFiles();

// Makes `kind` at `path`; false when this system or user cannot (a device
// needs root).
bool MakeSpecialFile(SpecialFile kind, const std::string& path);

}  // namespace morvane::testing
