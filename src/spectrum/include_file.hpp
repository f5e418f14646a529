#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Bytes as source text that a Spectrum program's build includes: an
// assembler file of DEFB lines and a C header with an array.
namespace morvane::spectrum {

// The label and C identifier of the bytes of the file `data_name` (a name
// without its directory, such as "title.scr" or "title.scr.zx0"): each run of
// characters other than ASCII letters and digits becomes one "_" (none at
// the start or the end), and "file_" goes in front when what is left does
// not start with a letter or holds no "_" ("file_data" when nothing is
// left). So "title.scr" gives "title_scr" and
// "1 title (final).scr.zx0" gives "file_1_title_final_scr_zx0". With a "_"
// inside and none leading or doubled, it is never a register, mnemonic or
// keyword of an assembler, nor a name C or C++ keeps for itself.
std::string IncludeIdentifier(std::string_view data_name);

// The text of an assembler include (NAME.asm) holding `bytes`, the contents
// of the file `data_name`: a comment naming it, the length as
// IDENTIFIER_len EQU, then IDENTIFIER: and DEFB lines of sixteen bytes in
// hexadecimal. Only what pasmo, z80asm and sjasmplus all read. Throws
// std::invalid_argument for no bytes.
std::string AssemblerInclude(std::string_view data_name,
                             std::span<const std::uint8_t> bytes);

// The text of a C include (NAME.h) holding `bytes`: #pragma once, a comment
// naming the file, `static const unsigned char IDENTIFIER[]` with sixteen
// bytes a line, and the length as the constant IDENTIFIER_len. C and C++
// both read it. Throws std::invalid_argument for no bytes.
std::string CInclude(std::string_view data_name,
                     std::span<const std::uint8_t> bytes);

}  // namespace morvane::spectrum
