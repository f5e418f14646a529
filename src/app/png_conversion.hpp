#pragma once

#include <ostream>
#include <span>
#include <string>

namespace morvane::app {

// The message for a file that is not a screen file.
inline constexpr std::string_view kNotAScreenFile =
    "not a screen file (6144 or 6912 bytes)";

// `morvane --to-png FILE...`: each FILE is read as a screen file (6144 or
// 6912 bytes, or 7040 with a +3 disk header) and its picture written to
// FILE.png beside it, the whole name with ".png" appended, through a
// temporary file renamed into place when complete. Progress goes to `out`
// as "File : FILE", "Saving : FILE.png" and "Succesfully completed.", or
// nothing when `quiet`; each problem to `err` as one "morvane: PATH:
// MESSAGE" line, and the other files go on. Only regular files of a screen
// file's length are read, so a FIFO, a device or a huge file is refused
// without waiting or reading it. Returns 0 when every FILE was converted,
// 1 otherwise.
int RunToPng(std::span<const std::string> files, std::ostream& out,
             std::ostream& err, bool quiet = false);

}  // namespace morvane::app
