#pragma once

#include <string>

namespace morvane::testing {

// The size of a 256 x 192 1-bit bitmap file with a two-colour palette.
inline constexpr std::size_t kSampleBitmapSize = 6206;

// A 256 x 192 1-bit bitmap, black index 0 and white index 1, whose pixel
// bytes follow a pattern in which no two of the 192 rows and no two bytes of
// a row are the same, so that a line or byte put in the wrong place of the
// screen shows; bitmaps whose seeds differ modulo 256 hold different
// pictures.
std::string MakeSampleBitmap(unsigned seed);

// The 6144-byte screen file that a bitmap gives: its top line first, in the
// display file's interleaved line order, black pixels as ink.
std::string ExpectedScreenFile(const std::string& bitmap);

}  // namespace morvane::testing
