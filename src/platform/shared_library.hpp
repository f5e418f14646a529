#pragma once

#include <string>

namespace morvane::platform {

// A shared library loaded while the program runs, for a feature that only
// some runs use, so that every other start does without loading it. Closed
// again when the object goes.
class SharedLibrary {
 public:
  // Loads the library of that name (a soname such as "libpng16.so.16",
  // searched for as the dynamic linker searches) with every symbol bound at
  // once. Loaded() tells whether that worked, Error() why not.
  explicit SharedLibrary(const char* name);
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The address of the library's symbol `name`, or nullptr when the library
  // is not loaded or defines no such symbol.
  void* Find(const char* name) const;
  // The same for a function, typed as the library's header declares it:
  // FindFunction<decltype(&png_image_free)>("png_image_free").
  template <typename Function>
  Function FindFunction(const char* name) const {
    return reinterpret_cast<Function>(Find(name));
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace morvane::platform
