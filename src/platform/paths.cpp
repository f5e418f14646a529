#include "platform/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace morvane::platform {

void SplitPath(std::string_view path, std::string& dir, std::string& name,
               std::string& ext) {
  const std::size_t slash = path.rfind('/');
  const std::size_t rest_start =
      slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view rest = path.substr(rest_start);
  const std::size_t dot = rest.rfind('.');
  dir.assign(path.substr(0, rest_start));
  if (dot == std::string_view::npos) {
    name.assign(rest);
    ext.clear();
  } else {
    name.assign(rest.substr(0, dot));
    ext.assign(rest.substr(dot));
  }
}

std::string GetCurrentDirectory() {
  // A path can be longer than any fixed buffer, so the buffer grows until
  // getcwd fits.
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      // The current directory has no path (it was removed, or a directory
      // above it cannot be read). "." still names it, so paths made from it
      // reach the directory the process is in, and file operations there
      // fail with their own error instead of touching another directory.
      return ".";
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

bool SetCurrentDirectory(const std::string& path) {
  return chdir(path.c_str()) == 0;
}

}  // namespace morvane::platform
