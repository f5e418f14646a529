#include "fixture.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "spectrum/screen_geometry.hpp"

namespace morvane::screenshot {
namespace {

void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[offset + static_cast<std::size_t>(i)] =
        static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// A 256 x 192, 1-bit bitmap of 6206 bytes (black and white palette) whose
// pixels are white where `white(x, y)` holds (y = 0 the top line).
template <typename White>
std::string BitmapOf(White white) {
  std::string bytes(6206, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutU32(bytes, 2, 6206);
  PutU32(bytes, 10, 62);
  PutU32(bytes, 14, 40);
  PutU32(bytes, 18, 256);
  PutU32(bytes, 22, 192);
  PutU16(bytes, 26, 1);
  PutU16(bytes, 28, 1);
  PutU32(bytes, 34, 6144);
  PutU32(bytes, 46, 2);
  // Entry 0 black, entry 1 white (blue, green, red, reserved).
  for (std::size_t i = 58; i < 61; ++i) bytes[i] = '\xFF';
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (!white(x, y)) continue;
      // Rows are stored bottom-up.
      const std::size_t offset = 62 + static_cast<std::size_t>(191 - y) * 32 +
                                 static_cast<std::size_t>(x / 8);
      bytes[offset] = static_cast<char>(bytes[offset] | (0x80 >> (x % 8)));
    }
  }
  return bytes;
}

// A checkerboard of `square`-pixel squares, counted from the bottom line.
std::string CheckerBitmap(int square) {
  return BitmapOf([square](int x, int y) {
    return ((x / square) + ((191 - y) / square)) % 2 != 0;
  });
}

// Whether the scene's pixel at x, y is white.
bool SceneWhite(int x, int y) {
  const auto inside = [&](int cx, int cy, int r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  // The hills' height: two slow waves.
  const int hill = 150 + static_cast<int>(14 * std::sin(x / 23.0) +
                                          9 * std::sin(x / 9.0 + 1.0));
  if (y >= hill) return (x + y) % 5 == 0 && y > hill + 6;  // dark ground
  if (inside(176, 62, 40)) {
    return inside(164, 50, 8) || inside(190, 78, 6) || inside(186, 44, 4);
  }
  // Stars: single dots on a fixed pattern.
  const bool star = (x * 37 + y * 91) % 397 == 0 && y < 120;
  return !star;
}

// A title scene in black ink on white paper: a moon with craters over a
// range of hills, and a few stars.
std::string SceneBitmap() { return BitmapOf(SceneWhite); }

// A 6912-byte screen whose ink is where `ink(x, y)` holds, each 8 x 8 cell
// in the attribute `attribute(column, row)`.
template <typename Ink, typename Attribute>
std::string ScreenOf(Ink ink, Attribute attribute) {
  std::string bytes(spectrum::kFullScreenSize, '\0');
  for (int y = 0; y < spectrum::kScreenHeight; ++y) {
    const std::size_t line =
        spectrum::ScreenLineOffset(static_cast<std::size_t>(y));
    for (int x = 0; x < spectrum::kScreenWidth; ++x) {
      if (!ink(x, y)) continue;
      const std::size_t offset = line + static_cast<std::size_t>(x / 8);
      bytes[offset] = static_cast<char>(bytes[offset] | (0x80 >> (x % 8)));
    }
  }
  for (int row = 0; row < spectrum::kCellRows; ++row) {
    for (int column = 0; column < spectrum::kCellColumns; ++column) {
      bytes[spectrum::kDisplayFileSize +
            static_cast<std::size_t>(row * spectrum::kCellColumns + column)] =
          static_cast<char>(attribute(column, row));
    }
  }
  return bytes;
}

// The moon scene in colour, its ink where the bitmap is black: a bright
// yellow moon and white stars on a blue night, green hills on black ground.
std::string SceneScreen() {
  return ScreenOf([](int x, int y) { return !SceneWhite(x, y); },
                  [](int column, int row) {
                    if (row >= 18) return 0x04;  // green hills
                    if (column >= 16 && column <= 27 && row >= 2 && row <= 12) {
                      return 0x4E;  // the moon
                    }
                    return row < 6 ? 0x0F : 0x0D;  // the sky
                  });
}

// Rings of every colour, each ring's cells a colour of their own.
std::string NightScreen() {
  return ScreenOf(
      [](int x, int y) {
        const int dx = x - 128;
        const int dy = y - 96;
        return (dx * dx + dy * dy) / 300 % 2 == 0;
      },
      [](int column, int row) {
        const int dx = column - 16;
        const int dy = row - 12;
        const int ring = (dx * dx + dy * dy) / 12 % 7;
        return (ring + 1) | (ring % 2 == 0 ? 0x40 : 0);
      });
}

// Seconds since the epoch of a UTC date and time.
std::time_t Utc(int year, int month, int day, int hour, int minute) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  return timegm(&parts);
}

void SetTime(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path);
  }
}

}  // namespace

PictureTree::PictureTree(bool with_scene, bool with_screens) {
  const std::string spectrum = root_.MakeDir("spectrum");
  pictures_ = root_.MakeDir("spectrum/pictures");

  struct Entry {
    const char* name;
    std::string bytes;  // empty for a directory
    std::time_t time;
  };
  const std::vector<Entry> entries = {
      {"archive", {}, Utc(2026, 3, 14, 9, 30)},
      {"tiles", {}, Utc(2026, 11, 2, 18, 4)},
      {"intro.bmp", CheckerBitmap(32), Utc(2026, 12, 1, 10, 15)},
      {"level1.bmp", CheckerBitmap(16), Utc(2026, 12, 3, 21, 40)},
      {"level2.bmp", CheckerBitmap(8), Utc(2026, 12, 3, 22, 5)},
      {"logo.bmp", CheckerBitmap(4), Utc(2026, 12, 17, 8, 0)},
      // A 24-bit picture: not 256x192 monochrome, so it is rejected.
      {"photo.bmp", std::string(147510, '\x40'), Utc(2026, 12, 20, 16, 45)},
      {"title screen.bmp", CheckerBitmap(2), Utc(2026, 12, 28, 23, 59)},
      {"notes.txt", "Level graphics for the next release.\n",
       Utc(2026, 12, 28, 12, 0)},
  };
  for (const Entry& entry : entries) {
    const std::string path =
        entry.bytes.empty()
            ? root_.MakeDir("spectrum/pictures/" + std::string(entry.name))
            : root_.Write("spectrum/pictures/" + std::string(entry.name),
                          entry.bytes);
    SetTime(path, entry.time);
  }
  if (with_scene) {
    SetTime(root_.Write("spectrum/pictures/moon.bmp", SceneBitmap()),
            Utc(2026, 12, 24, 19, 30));
  }
  if (with_screens) {
    SetTime(root_.Write("spectrum/pictures/moon.scr", SceneScreen()),
            Utc(2026, 12, 24, 19, 45));
    SetTime(root_.Write("spectrum/pictures/night.scr", NightScreen()),
            Utc(2026, 12, 26, 20, 10));
  }
  // Directories last: filling them changed their times.
  SetTime(pictures_, Utc(2026, 12, 28, 23, 59));
  SetTime(spectrum, Utc(2026, 10, 9, 7, 25));
}

}  // namespace morvane::screenshot
