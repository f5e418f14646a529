// Preloaded into the real binary by the end-to-end tests: fchmod, which a
// conversion calls on its new temporary file, throws an exception of the
// standard library's, as a library call that fails in a way the program
// does not expect would. It stands for any exception that is not the
// program's own, reaching it while a temporary file exists.
// The C library's header is left out on purpose: it declares fchmod as never
// throwing, and clang then ends the program at the throw instead of letting
// the exception out. mode_t is an unsigned int on Linux.
#include <stdexcept>

extern "C" int fchmod(int, unsigned int) {
  throw std::out_of_range("vector::_M_range_check: index 7, size 3");
}
