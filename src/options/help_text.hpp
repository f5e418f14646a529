#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "options/option_rows.hpp"

namespace morvane::options {

// The usage text that --help prints: what Morvane does, then each option of
// the table with its help, then the exit statuses and the examples.
std::string UsageText();

// A command line that --help shows as an example, and what it does.
struct HelpExample {
  std::string_view arguments;  // after "morvane ", split at spaces
  std::string_view what;
};
inline constexpr std::array<HelpExample, 3> kHelpExamples = {{
    {"--colour --tap photo.jpg",
     "a photograph into photo.scr and photo.tap, a tape to load"},
    {"--colour --zx0 --include=asm logo.png",
     "logo.scr and, to build in, logo.scr.zx0 and logo.scr.zx0.asm"},
    {"--to-png *.scr", "each screen file back into a picture, NAME.scr.png"},
}};

// The examples as --help ends with them: each command line, and under it
// what it does.
std::string Examples();

// How --help names a row: "--attributes[=BYTE]", "--colour, --color",
// "--zx0[=classic]" (a word row without help of its own is shown in the
// bare row of its name); empty for a row not shown on its own.
std::string HelpLabel(std::span<const OptionRow> table, std::size_t row);

// The options of `section` as --help lists them: each label, then its help
// wrapped beside it.
std::string HelpEntries(std::span<const OptionRow> table, HelpSection section);

// `text` filled into lines of at most kHelpWidth columns, as many words on
// each as fit, each line but the first begun with `indent` spaces (the
// first has `first_column` columns before it). A text whose lines end in "\n"
// is laid out as written instead: its lines as they are, indented.
inline constexpr std::size_t kHelpWidth = 66;
std::string Wrapped(std::string_view text, std::size_t first_column,
                    std::size_t indent);

}  // namespace morvane::options
