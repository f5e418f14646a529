#pragma once

#include <string_view>

namespace morvane::platform {

// Opens each of standard input, output and error that is closed on
// /dev/null, so that no file the program opens later can take its number and
// receive what is meant for the stream. They are opened the wrong way round
// (input for writing, output and error for reading), so that a read or write
// on them still fails as on a closed descriptor and lost output can be
// reported. Called first thing at start.
void OpenClosedStandardDescriptors();

// True when both standard input and standard output are terminals, as the
// interactive program needs.
bool StandardStreamsAreTerminals();

// Write all of the text, retrying after partial writes and interruptions.
// Errors (a closed pipe) are ignored: there is nobody left to tell.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace morvane::platform
