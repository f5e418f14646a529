#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {

// The name a tape's headers carry: at most 10 characters, the Spectrum's
// printable ASCII.
inline constexpr std::size_t kTapeNameLength = 10;

// The default tape name for a source whose name (without its directory and
// extension, as SplitPath gives it) is `source_base_name`. Every character
// that is not printable ASCII becomes one "_": a multi-byte UTF-8 character
// counts as one character, and each byte that is not valid UTF-8 as one. The
// result is cut to its first 10 characters; an empty name gives "_", so the
// result always passes IsValidTapeName.
std::string TapeNameFor(std::string_view source_base_name);

// 1 to 10 printable ASCII characters (spaces included). An empty name is
// refused: the headers would read as ten spaces, which nobody means to ask
// for.
bool IsValidTapeName(std::string_view name);

// The .tap image that loads `full_screen` (kFullScreenSize bytes) with
// LOAD "": a program header and a one-line BASIC program,
// 10 LOAD ""SCREEN$: PAUSE 0, that starts at line 10, then a bytes header
// and the screen at 16384. Each block is its 16-bit little-endian length
// (flag, data and checksum), the flag (0x00 header, 0xFF data), the data and
// the XOR of the flag and every data byte. `tape_name` must pass
// IsValidTapeName; it is padded with spaces to 10 characters. Throws
// std::invalid_argument for a bad name or a screen of another size.
std::vector<std::uint8_t> BuildTapeImage(
    std::string_view tape_name, std::span<const std::uint8_t> full_screen);

}  // namespace morvane::spectrum
