#pragma once

namespace morvane::app {

// The way out for an exception that reached the top of the program without
// being one it reports itself: exhausted memory, or an exception that is not
// the program's own (a std::out_of_range from a library, ...). Call it in a
// catch handler, after the terminal is restored; the stack has unwound, so
// no temporary file is left. Writes the fatal report to standard output, with
// "Out of memory" or the exception's text as its message, and that message
// on standard error; returns the fatal exit status.
//
// The report's address is, for exhausted memory, the program's call that
// led to the failed allocation (platform::NoteAllocationFailures). Where the
// failure was is lost with the unwound stack for any other exception, and
// the address is then the call of this function: where it was caught.
int ReportEscapedException();

}  // namespace morvane::app
