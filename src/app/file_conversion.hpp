#pragma once

#include <cstddef>
#include <string>

#include "app/bitmap_source.hpp"
#include "app/screen_conversion.hpp"
#include "platform/record_file.hpp"
#include "selector/dir_list.hpp"
#include "text/console.hpp"

namespace morvane::app {

// The extension of every screen file, whatever the case of the source's.
inline constexpr std::string_view kScreenExtension = ".scr";

// The chosen file's own path and the path of its screen file beside it,
// joined whole: directory, base name, and the extension or ".scr".
std::string SourcePath(const selector::ChosenFile& file);
std::string ScreenPath(const selector::ChosenFile& file);

// The source step that the interactive run and the command line share, so
// that both accept and convert exactly the same files. `source` has its name
// assigned; it is opened for reading only, its length tested, and when the
// length is accepted its first bytes are read and checked, filling `image`.
// The file is closed again. A failure leaves its error pending in the
// source's IoStatus for the caller's CheckIo; the result then rejects.
SourceCheck ReadSourceFile(platform::RecordFile& source, SourceImage& image);

// Processes one chosen file in the message window (rows screen_rows - 4 to
// screen_rows): shows each stage, converts an accepted source into its .scr
// and shows "Succesfully completed." once the new file is in place; a
// rejected source gets the red line, its record count and a pause for a key.
// A failed file operation or console write throws text::FatalError
// through CheckIo, with any old .scr untouched.
void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const selector::ChosenFile& file);

}  // namespace morvane::app
