#include "picture/orientation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture whose pixels are letters in their red channel, rows joined by
// "/": "ABC/DEF".
Picture Letters(const std::string& rows) {
  std::vector<std::string> lines(1);
  for (const char c : rows) {
    if (c == '/') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  Picture picture(static_cast<int>(lines[0].size()),
                  static_cast<int>(lines.size()));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.at(x, y).r = static_cast<std::uint8_t>(lines[y][x]);
    }
  }
  return picture;
}

std::string Text(const Picture& picture) {
  std::string text;
  for (int y = 0; y < picture.height(); ++y) {
    if (y > 0) text += '/';
    for (int x = 0; x < picture.width(); ++x) {
      text += static_cast<char>(picture.at(x, y).r);
    }
  }
  return text;
}

TEST(PictureOrientationTest, EachOrientationStandsThePictureUpright) {
  // Stored as ABC over DEF. Orientation 6, for one, stores the upright
  // picture's right column as the first row: turned a quarter clockwise,
  // the first row (A B C) comes to stand on the right.
  const std::vector<std::string> upright = {
      "ABC/DEF",   // 1
      "CBA/FED",   // 2
      "FED/CBA",   // 3
      "DEF/ABC",   // 4
      "AD/BE/CF",  // 5
      "DA/EB/FC",  // 6
      "FC/EB/DA",  // 7
      "CF/BE/AD",  // 8
      "ABC/DEF",   // 9: not an orientation, left as stored
  };
  for (int orientation = 1; orientation <= 9; ++orientation) {
    EXPECT_EQ(Text(Oriented(Letters("ABC/DEF"), orientation)),
              upright[orientation - 1])
        << "orientation " << orientation;
  }
  EXPECT_EQ(Text(Oriented(Letters("A"), 6)), "A");
  EXPECT_EQ(Text(Oriented(Letters("ABCD"), 8)), "D/C/B/A");
}

void Put16(Bytes& bytes, std::uint32_t value, bool big) {
  if (big) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
  } else {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
}

void Put32(Bytes& bytes, std::uint32_t value, bool big) {
  Put16(bytes, big ? value >> 16 : value & 0xFFFF, big);
  Put16(bytes, big ? value & 0xFFFF : value >> 16, big);
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;  // a SHORT goes into the field's first two bytes
};

// A TIFF structure with one directory of these entries.
Bytes Tiff(bool big, const std::vector<Entry>& entries,
           std::uint32_t directory = 8) {
  Bytes tiff = big ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  Put16(tiff, 42, big);
  Put32(tiff, directory, big);
  Put16(tiff, static_cast<std::uint32_t>(entries.size()), big);
  for (const Entry& e : entries) {
    Put16(tiff, e.tag, big);
    Put16(tiff, e.type, big);
    Put32(tiff, e.count, big);
    if (e.type == 3) {
      Put16(tiff, e.value, big);
      Put16(tiff, 0, big);
    } else {
      Put32(tiff, e.value, big);
    }
  }
  Put32(tiff, 0, big);  // no next directory
  return tiff;
}

Bytes Segment(std::uint8_t marker, const Bytes& data) {
  Bytes segment = {0xFF, marker};
  Put16(segment, static_cast<std::uint32_t>(data.size() + 2), true);
  segment.insert(segment.end(), data.begin(), data.end());
  return segment;
}

Bytes ExifSegment(const Bytes& tiff) {
  Bytes data = {'E', 'x', 'i', 'f', 0, 0};
  data.insert(data.end(), tiff.begin(), tiff.end());
  return Segment(0xE1, data);
}

// The start of a JPEG: SOI, a JFIF segment, then the given segments and the
// start of a scan.
Bytes Jpeg(const std::vector<Bytes>& segments) {
  Bytes jpeg = {0xFF, 0xD8};
  const Bytes jfif =
      Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  jpeg.insert(jpeg.end(), jfif.begin(), jfif.end());
  for (const Bytes& s : segments) jpeg.insert(jpeg.end(), s.begin(), s.end());
  const Bytes scan = Segment(0xDA, {1, 1, 0, 0, 63, 0});
  jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  return jpeg;
}

TEST(PictureOrientationTest, TheExifTagIsReadInEitherByteOrder) {
  const Entry width{0x0100, 3, 1, 640};
  for (const bool big : {false, true}) {
    for (std::uint32_t value = 1; value <= 8; ++value) {
      const Bytes jpeg =
          Jpeg({ExifSegment(Tiff(big, {width, {0x0112, 3, 1, value}}))});
      EXPECT_EQ(JpegExifOrientation(jpeg), static_cast<int>(value))
          << (big ? "big-endian " : "little-endian ") << value;
    }
    // Fill bytes before a marker, another APP1 first, and a LONG value.
    Bytes filled = Jpeg({Segment(0xE1, {'h', 't', 't', 'p'}),
                         ExifSegment(Tiff(big, {{0x0112, 4, 1, 6}}))});
    filled.insert(filled.begin() + 2, {0xFF, 0xFF});
    EXPECT_EQ(JpegExifOrientation(filled), 6);
  }
}

// Anything else leaves the picture as stored, and no offset is followed
// past the bytes.
TEST(PictureOrientationTest, DamagedOrMissingTagsLeaveThePictureAsStored) {
  const Entry six{0x0112, 3, 1, 6};
  Bytes after_scan = Jpeg({});
  const Bytes exif = ExifSegment(Tiff(false, {six}));
  after_scan.insert(after_scan.end(), exif.begin(), exif.end());
  Bytes long_length = Jpeg({ExifSegment(Tiff(false, {six}))});
  long_length[2 + 18 + 2] = 0xFF;  // the Exif segment's length
  Bytes many_entries = Tiff(false, {{0x0100, 3, 1, 640}});
  many_entries[8] = 0xFF;
  many_entries[9] = 0xFF;
  struct Case {
    std::string name;
    Bytes jpeg;
  };
  const std::vector<Case> cases = {
      {"no Exif", Jpeg({})},
      {"not a JPEG", Bytes{'B', 'M', 0, 0, 0, 0}},
      {"Exif after the scan's start", after_scan},
      {"segment longer than the file", long_length},
      {"value 9", Jpeg({ExifSegment(Tiff(false, {{0x0112, 3, 1, 9}}))})},
      {"value 0", Jpeg({ExifSegment(Tiff(true, {{0x0112, 3, 1, 0}}))})},
      {"two values", Jpeg({ExifSegment(Tiff(false, {{0x0112, 3, 2, 6}}))})},
      {"a text", Jpeg({ExifSegment(Tiff(false, {{0x0112, 2, 1, 6}}))})},
      {"directory past the end",
       Jpeg({ExifSegment(Tiff(false, {six}, 0xFFFFFFF0))})},
      {"entries past the end", Jpeg({ExifSegment(many_entries)})},
      {"unknown byte order",
       Jpeg({ExifSegment({'I', 'M', 42, 0, 8, 0, 0, 0})})},
      {"not 42", Jpeg({ExifSegment({'I', 'I', 43, 0, 8, 0, 0, 0})})},
      {"segment of length 1", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegExifOrientation(c.jpeg), kUpright) << c.name;
  }
  const Bytes good = Jpeg({ExifSegment(Tiff(true, {six}))});
  ASSERT_EQ(JpegExifOrientation(good), 6);
  for (std::size_t length = 0; length < good.size(); ++length) {
    const int orientation = JpegExifOrientation(std::span(good.data(), length));
    EXPECT_TRUE(orientation == kUpright || orientation == 6) << length;
  }
}

}  // namespace
}  // namespace morvane::picture
