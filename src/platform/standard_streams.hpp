#pragma once

#include <string_view>

namespace morvane::platform {

// True when both standard input and standard output are terminals, as the
// interactive program needs.
bool StandardStreamsAreTerminals();

// True when standard output is a terminal that should get colours: TERM is
// set and not "dumb", and NO_COLOR is unset or empty.
bool StandardOutputIsColourTerminal();

// Write all of the text, retrying after partial writes and interruptions.
// Errors (a closed pipe) are ignored: there is nobody left to tell.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace morvane::platform
