#pragma once

#include <string>

#include "platform/shared_library.hpp"

namespace morvane::picture {

// A system library that reads or writes pictures, loaded the first time a
// picture of its kind is read or written, not at every start: only those
// runs use it, and mapping it with its own libraries (zlib, libm) would
// slow every start of the list, which is measured to the first frame
// (bench/selector_pty_bench). Once loaded it stays, like a library the
// program was linked with.
class LoadedLibrary {
 public:
  // `soname` as the header the build uses names it ("libpng16.so.16").
  explicit LoadedLibrary(const char* soname)
      : soname_(soname), library_(soname) {}

  // The library's function `name`, typed as its header declares it:
  // Find<decltype(&png_image_free)>("png_image_free"); nullptr when the
  // library is not loaded or lacks it.
  template <typename Function>
  Function Find(const char* name) const {
    return library_.FindFunction<Function>(name);
  }

  // Why `interface` ("the decoding interface") cannot be used: why the
  // library did not load, or that it lacks one of `functions`; empty when
  // it can.
  template <typename... Functions>
  std::string Problem(const char* interface, Functions... functions) const {
    if (!library_.Loaded()) return library_.Error();
    if (((functions == nullptr) || ...)) {
      return std::string(soname_) + " lacks " + interface;
    }
    return {};
  }

 private:
  const char* soname_;
  platform::SharedLibrary library_;
};

// The one set of a library's functions (a struct that holds its
// LoadedLibrary and the functions found in it), made when first asked for.
template <typename Functions>
const Functions& LoadedOnFirstUse() {
  static const Functions functions;
  return functions;
}

}  // namespace morvane::picture
