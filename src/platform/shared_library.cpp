/*
 * Wraps one dlopen handle, null when nothing is loaded; a move empties its source, so each
 * successful load is closed once.
 */
#include "platform/shared_library.hpp"

#include <dlfcn.h>

#include <utility>

namespace morvane::platform {

SharedLibrary::SharedLibrary(const char* name)
    : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    // dlerror clears its message as it returns it, so a second call would give null.
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string("cannot load ") + name;
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  // Without this test a self-move would close the library and keep the dead handle.
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

void* SharedLibrary::Find(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace morvane::platform
