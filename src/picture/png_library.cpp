/*
 * Finds libpng's simplified read and write functions at run time, under a library name put
 * together from the version macros of the header.
 */
#include "picture/png_library.hpp"

namespace morvane::picture {
namespace {

// Two steps, because # does not expand its argument: version numbers 16 and 16 give
// "libpng16.so.16", where one step would paste in the macros' names.
#define MORVANE_PNG_TEXT(x) #x
#define MORVANE_PNG_NUMBER(x) MORVANE_PNG_TEXT(x)
// The soname of the libpng whose header this is built against.
constexpr const char* kLibraryName = "libpng" MORVANE_PNG_NUMBER(
    PNG_LIBPNG_VER_DLLNUM) ".so." MORVANE_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);
#undef MORVANE_PNG_NUMBER
#undef MORVANE_PNG_TEXT

}  // namespace

// The library member is declared first, so it is initialised before the lookups that use it.
PngLibrary::PngLibrary()
    : library(kLibraryName),
      write_to_memory(
          library.Find<decltype(write_to_memory)>("png_image_write_to_memory")),
      begin_read_from_memory(library.Find<decltype(begin_read_from_memory)>(
          "png_image_begin_read_from_memory")),
      finish_read(library.Find<decltype(finish_read)>("png_image_finish_read")),
      free_image(library.Find<decltype(free_image)>("png_image_free")) {}

// Checks just what writing needs, so a missing read function does not stop it.
std::string PngLibrary::WriteProblem() const {
  return library.Problem("the simplified write interface", write_to_memory,
                         free_image);
}

std::string PngLibrary::ReadProblem() const {
  return library.Problem("the simplified read interface",
                         begin_read_from_memory, finish_read, free_image);
}

}  // namespace morvane::picture
