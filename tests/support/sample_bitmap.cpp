#include "support/sample_bitmap.hpp"

namespace morvane::testing {

std::string MakeSampleBitmap(unsigned seed) {
  std::string bmp = "BM";
  const auto put = [&](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  };
  put(kSampleBitmapSize, 4), put(0, 4), put(62, 4), put(40, 4), put(256, 4);
  put(192, 4), put(1, 2), put(1, 2), put(0, 4), put(6144, 4), put(2835, 4);
  put(2835, 4), put(2, 4), put(2, 4);
  bmp += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
  // i * 13 alone repeats every 8 rows (256 bytes); i / 256 sets each group
  // of 8 rows apart from the others.
  for (unsigned i = 0; i < 6144; ++i) {
    bmp += static_cast<char>((i * 13 + seed * 7 + i / 256) & 0xFF);
  }
  return bmp;
}

std::string ExpectedScreenFile(const std::string& bitmap) {
  std::string screen(6144, '\0');
  for (int y = 0; y < 192; ++y) {
    // Line y sits at its third (y / 64), its row of characters within the
    // third ((y / 8) % 8) and its pixel line within the character (y % 8).
    const int offset = (y % 8) * 256 + ((y / 8) % 8) * 32 + (y / 64) * 2048;
    for (int c = 0; c < 32; ++c) {
      screen[offset + c] = static_cast<char>(
          ~static_cast<unsigned char>(bitmap[62 + 32 * (191 - y) + c]));
    }
  }
  return screen;
}

}  // namespace morvane::testing
