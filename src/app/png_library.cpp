/*
 * Finds the libpng functions at run time and reports what is missing. Callers get the one shared
 * instance from Png() and should ask WriteProblem or ReadProblem before calling through its
 * pointers, which may be null.
 */
#include "app/png_library.hpp"

namespace morvane::app {
namespace {

// Two steps are needed, since # does not expand its argument: with both numbers 16 the name
// becomes "libpng16.so.16".
#define MORVANE_PNG_TEXT(x) #x
#define MORVANE_PNG_NUMBER(x) MORVANE_PNG_TEXT(x)
// The soname of the libpng whose header this is built against.
constexpr const char* kLibraryName = "libpng" MORVANE_PNG_NUMBER(
    PNG_LIBPNG_VER_DLLNUM) ".so." MORVANE_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);
#undef MORVANE_PNG_NUMBER
#undef MORVANE_PNG_TEXT

}  // namespace

// library has to stay the first member, as the pointers after it are looked up through it.
PngLibrary::PngLibrary()
    : library(kLibraryName),
      write_to_memory(library.FindFunction<decltype(write_to_memory)>(
          "png_image_write_to_memory")),
      begin_read_from_memory(
          library.FindFunction<decltype(begin_read_from_memory)>(
              "png_image_begin_read_from_memory")),
      finish_read(
          library.FindFunction<decltype(finish_read)>("png_image_finish_read")),
      free_image(library.FindFunction<decltype(free_image)>("png_image_free")) {
}

std::string PngLibrary::WriteProblem() const {
  // The loader's own message comes first, as without a library the missing functions would say
  // less.
  if (!library.Loaded()) return library.Error();
  if (write_to_memory == nullptr || free_image == nullptr) {
    return std::string(kLibraryName) + " lacks the simplified write interface";
  }
  return {};
}

std::string PngLibrary::ReadProblem() const {
  if (!library.Loaded()) return library.Error();
  // free_image is required for both directions, while the begin and finish calls matter to reading
  // alone.
  if (begin_read_from_memory == nullptr || finish_read == nullptr ||
      free_image == nullptr) {
    return std::string(kLibraryName) + " lacks the simplified read interface";
  }
  return {};
}

const PngLibrary& Png() {
  // Built once, at the first call; a failed load is kept as well and not tried again.
  static const PngLibrary png;
  return png;
}

}  // namespace morvane::app
