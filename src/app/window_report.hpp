#pragma once

#include <cstddef>

#include "app/list_batch.hpp"
#include "convert/conversion_options.hpp"
#include "convert/conversions_of_run.hpp"
#include "convert/source_file.hpp"
#include "text/console.hpp"

namespace morvane::app {

// Processes one chosen file in the message window (rows screen_rows - 4 to
// screen_rows): shows each stage, converts an accepted source and shows
// "Succesfully completed." once its new files are in place; a rejected
// source gets the red line, its record count and a pause for a key. A failed
// file operation or console write throws text::FatalError through CheckIo,
// naming the file by its absolute path, with any old file untouched. The
// file is one of `batch`, or a batch of its own, converted as the run's
// `conversions` say.
void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const convert::SourceFile& file,
                       const convert::ConversionsOfRun& conversions,
                       ListBatch* batch = nullptr);
// The same with the conversions of `options`.
void ConvertChosenFile(text::Console& console, std::size_t screen_rows,
                       const convert::SourceFile& file,
                       const convert::ConversionOptions& options = {},
                       ListBatch* batch = nullptr);

}  // namespace morvane::app
