#include "picture/bmp_picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

void Append32(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  Put32(bytes, bytes.size() - 4, value);
}

// The fields of a bitmap file built byte by byte; the pixel rows are given
// as stored, each padded to four bytes by the builder.
struct Bmp {
  std::uint32_t info_size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colours_used = 0;
  std::vector<std::uint32_t> masks{};  // written after a 40-byte header, or
                                       // into the longer ones
  std::vector<Rgb> palette{};
  std::vector<Bytes> rows{};  // stored order
  Bytes raw_pixels{};         // used instead of rows when not empty (RLE)

  Bytes Build() const {
    const bool core = info_size == 12;
    Bytes file(14 + info_size, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 14, info_size);
    if (core) {
      Put16(file, 18, static_cast<std::uint32_t>(width));
      Put16(file, 20, static_cast<std::uint32_t>(height));
      Put16(file, 22, 1);
      Put16(file, 24, bits);
    } else {
      Put32(file, 18, static_cast<std::uint32_t>(width));
      Put32(file, 22, static_cast<std::uint32_t>(height));
      Put16(file, 26, 1);
      Put16(file, 28, bits);
      Put32(file, 30, compression);
      Put32(file, 46, colours_used);
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
      if (54 + 4 * i + 4 <= file.size()) {
        Put32(file, 54 + 4 * i, masks[i]);
      } else {
        Append32(file, masks[i]);
      }
    }
    for (const Rgb& colour : palette) {
      file.push_back(colour.b);
      file.push_back(colour.g);
      file.push_back(colour.r);
      if (!core) file.push_back(0);
    }
    Put32(file, 10, static_cast<std::uint32_t>(file.size()));
    if (!raw_pixels.empty()) {
      file.insert(file.end(), raw_pixels.begin(), raw_pixels.end());
    }
    for (Bytes row : rows) {
      row.resize((row.size() + 3) / 4 * 4, 0);
      file.insert(file.end(), row.begin(), row.end());
    }
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
  }
};

std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
         std::to_string(c.b) + ")";
}

// "" when the picture is the expected one (rows top first), otherwise the
// first difference.
std::string Difference(const PictureRead& read,
                       const std::vector<std::vector<Rgb>>& expected) {
  if (!read.Read()) return "refused: " + read.reason;
  const int height = static_cast<int>(expected.size());
  const int width = static_cast<int>(expected[0].size());
  if (read.picture.width() != width || read.picture.height() != height) {
    return "size " + std::to_string(read.picture.width()) + " x " +
           std::to_string(read.picture.height());
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (read.picture.at(x, y) != expected[y][x]) {
        return std::to_string(x) + "," + std::to_string(y) + ": " +
               Show(read.picture.at(x, y)) + " for " + Show(expected[y][x]);
      }
    }
  }
  return "";
}

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kGrey{128, 128, 128};

// A 5 x 3 picture: odd widths leave padding at the end of every row, and no
// row or column is like another.
const std::vector<std::vector<Rgb>> kFive = {
    {kRed, kGreen, kBlue, kWhite, kBlack},
    {kBlack, kRed, kGreen, kBlue, kWhite},
    {kGrey, kBlack, kBlack, kRed, kGreen},
};
const std::vector<Rgb> kFivePalette = {kBlack, kRed,   kGreen,
                                       kBlue,  kWhite, kGrey};

unsigned IndexOf(const Rgb& colour) {
  for (unsigned i = 0; i < kFivePalette.size(); ++i) {
    if (kFivePalette[i] == colour) return i;
  }
  return 0;
}

// The stored rows of kFive packed at `bits` per index, bottom row first
// unless top_down.
std::vector<Bytes> IndexRows(
    unsigned bits, bool top_down,
    const std::vector<std::vector<Rgb>>& picture = kFive) {
  std::vector<Bytes> rows;
  for (int stored = 0; stored < 3; ++stored) {
    const auto& line = picture[top_down ? stored : 2 - stored];
    Bytes row((line.size() * bits + 7) / 8, 0);
    for (std::size_t x = 0; x < line.size(); ++x) {
      const unsigned index = IndexOf(line[x]);
      const std::size_t bit = x * bits;
      row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
    }
    rows.push_back(row);
  }
  return rows;
}

// The stored rows of kFive as 24-bit (or, with 32, BGRX) pixels.
std::vector<Bytes> DirectRows(unsigned bits, bool top_down) {
  std::vector<Bytes> rows;
  for (int stored = 0; stored < 3; ++stored) {
    Bytes row;
    for (const Rgb& c : kFive[top_down ? stored : 2 - stored]) {
      row.insert(row.end(), {c.b, c.g, c.r});
      if (bits == 32) row.push_back(0);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(BmpPictureTest, EveryDepthHeaderAndRowOrderGivesThePixels) {
  struct Case {
    std::string name;
    Bmp bmp;
    std::vector<std::vector<Rgb>> expected = kFive;
  };
  std::vector<Case> cases;
  for (const bool top_down : {false, true}) {
    const std::string order = top_down ? " top-down" : " bottom-up";
    const std::int32_t height = top_down ? -3 : 3;
    for (const std::uint32_t info : {40u, 52u, 56u, 64u, 108u, 124u}) {
      cases.push_back({"24 bits, header " + std::to_string(info) + order,
                       {.info_size = info,
                        .width = 5,
                        .height = height,
                        .rows = DirectRows(24, top_down)}});
    }
    cases.push_back({"32 bits" + order,
                     {.width = 5,
                      .height = height,
                      .bits = 32,
                      .rows = DirectRows(32, top_down)}});
    for (const std::uint16_t bits : {4, 8}) {
      cases.push_back({std::to_string(bits) + " bits" + order,
                       {.width = 5,
                        .height = height,
                        .bits = bits,
                        .colours_used = 6,
                        .palette = kFivePalette,
                        .rows = IndexRows(bits, top_down)}});
    }
  }
  // OS/2's header: 16-bit sizes, 3-byte colour table entries, the table's
  // length from the bits.
  {
    std::vector<Rgb> full = kFivePalette;
    full.resize(16, kBlack);
    cases.push_back({"OS/2 4 bits",
                     {.info_size = 12,
                      .width = 5,
                      .height = 3,
                      .bits = 4,
                      .palette = full,
                      .rows = IndexRows(4, false)}});
    cases.push_back({"OS/2 24 bits",
                     {.info_size = 12,
                      .width = 5,
                      .height = 3,
                      .rows = DirectRows(24, false)}});
  }
  // Two bits: the first four colours.
  {
    std::vector<std::vector<Rgb>> four = kFive;
    for (auto& row : four) {
      for (Rgb& c : row) {
        if (IndexOf(c) >= 4) c = kBlack;
      }
    }
    cases.push_back({"2 bits",
                     {.width = 5,
                      .height = 3,
                      .bits = 2,
                      .palette = {kBlack, kRed, kGreen, kBlue},
                      .rows = IndexRows(2, false, four)},
                     four});
  }
  // A colour table shorter than 2^bits, and indices past its end (black).
  {
    std::vector<std::vector<Rgb>> expected = kFive;
    for (auto& row : expected) {
      for (Rgb& c : row) {
        if (IndexOf(c) >= 3) c = kBlack;
      }
    }
    cases.push_back({"8 bits, three colours",
                     {.width = 5,
                      .height = 3,
                      .bits = 8,
                      .colours_used = 3,
                      .palette = {kBlack, kRed, kGreen},
                      .rows = IndexRows(8, false)},
                     expected});
  }
  // One bit: white and black in any order of the table.
  {
    std::vector<std::vector<Rgb>> expected(3, std::vector<Rgb>(9));
    std::vector<Bytes> rows;
    for (int y = 0; y < 3; ++y) {
      Bytes row(2, 0);
      for (int x = 0; x < 9; ++x) {
        const bool set = (x + y) % 3 == 0;
        expected[2 - y][x] = set ? kBlack : kWhite;
        if (set) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      rows.push_back(row);
    }
    cases.push_back({"1 bit",
                     {.width = 9,
                      .height = 3,
                      .bits = 1,
                      .palette = {kWhite, kBlack},
                      .rows = rows},
                     expected});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Difference(ReadBmpPicture(c.bmp.Build()), c.expected), "");
  }
}

// 16 and 32 bits with the default fields and with bit fields of their own:
// each channel's top value is 255, its middle scaled to the nearest level.
TEST(BmpPictureTest, BitFieldsAreScaledToEightBits) {
  struct Case {
    std::string name;
    Bmp bmp;
    std::vector<std::uint32_t> pixels;
    std::vector<Rgb> expected;
  };
  const auto rows_of = [](const std::vector<std::uint32_t>& pixels,
                          unsigned bytes) {
    Bytes row;
    for (const std::uint32_t p : pixels) {
      for (unsigned i = 0; i < bytes; ++i) {
        row.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
      }
    }
    return std::vector<Bytes>{row};
  };
  std::vector<Case> cases = {
      {"16 bits, 5-5-5",
       {.bits = 16},
       {0x7C00, 0x03E0, 0x001F, 0x4210, 0x7FFF},
       {kRed, kGreen, kBlue, Rgb{132, 132, 132}, kWhite}},
      {"16 bits, 5-6-5 fields",
       {.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}},
       {0xF800, 0x07E0, 0x001F, 0x0400, 0xFFFF},
       {kRed, kGreen, kBlue, Rgb{0, 130, 0}, kWhite}},
      {"16 bits, 4-4-4-4 with alpha",
       {.info_size = 56,
        .bits = 16,
        .compression = 3,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
       {0xFF00, 0x0FFF, 0xF222, 0xF0F0},
       {kRed, kBlack, Rgb{34, 34, 34}, kGreen}},
      {"32 bits, fields in a V4 header",
       {.info_size = 108,
        .bits = 32,
        .compression = 3,
        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
       {0x0000FF, 0x00FF00, 0xFF0000, 0x102030},
       {kRed, kGreen, kBlue, Rgb{0x30, 0x20, 0x10}}},
      {"32 bits, 10-bit fields",
       {.bits = 32,
        .compression = 3,
        .masks = {0x3FF00000, 0x000FFC00, 0x000003FF}},
       {0x3FF00000, 0x000FFC00, 0x000003FF, 0x20080200},
       {kRed, kGreen, kBlue, Rgb{128, 128, 128}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.bmp.width = static_cast<std::int32_t>(c.pixels.size());
    c.bmp.height = 1;
    c.bmp.rows = rows_of(c.pixels, c.bmp.bits / 8u);
    EXPECT_EQ(Difference(ReadBmpPicture(c.bmp.Build()), {c.expected}), "");
  }
}

// Alpha from a V5 header's mask or from ALPHABITFIELDS: opaque pixels as
// they are, transparent ones black, half-covered ones laid over black in
// linear light (sRGB 255 at half coverage is 188, not 128). An alpha
// channel that is 0 everywhere is taken as none, as many writers leave it.
TEST(BmpPictureTest, AlphaIsLaidOverBlack) {
  const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0x00FFFFFF, 0x80FFFFFF,
                                             0xFF00FF00};
  Bytes row;
  for (const std::uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i)
      row.push_back(static_cast<std::uint8_t>(p >> 8 * i));
  }
  const std::vector<Rgb> expected = {kRed, kBlack, Rgb{188, 188, 188}, kGreen};
  const std::vector<std::uint32_t> masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  Bmp v5{.info_size = 124,
         .width = 4,
         .height = 1,
         .bits = 32,
         .compression = 3,
         .masks = masks,
         .rows = {row}};
  EXPECT_EQ(Difference(ReadBmpPicture(v5.Build()), {expected}), "");
  Bmp alpha_fields{.width = 4,
                   .height = 1,
                   .bits = 32,
                   .compression = 6,
                   .masks = masks,
                   .rows = {row}};
  EXPECT_EQ(Difference(ReadBmpPicture(alpha_fields.Build()), {expected}), "");

  Bytes zero_alpha;
  for (const std::uint32_t p : pixels) {
    for (int i = 0; i < 3; ++i)
      zero_alpha.push_back(static_cast<std::uint8_t>(p >> 8 * i));
    zero_alpha.push_back(0);
  }
  v5.rows = {zero_alpha};
  EXPECT_EQ(
      Difference(ReadBmpPicture(v5.Build()), {{kRed, kWhite, kWhite, kGreen}}),
      "");
}

TEST(BmpPictureTest, RunLengthCodedPicturesAreDecoded) {
  const Rgb p0 = kBlack, p1 = kRed, p2 = kGreen, p3 = kBlue;
  const std::vector<Rgb> palette = {p0, p1, p2, p3};
  // 6 x 4, bottom-up. Row 0: a run of three 1s, literal 2 3 2. Row 1: a
  // jump right by two and up by one over black pixels, into row 2 at x 2:
  // a run of 3s running past the width (cut). Row 3: a run of 2s, then the
  // end of the picture without its end of line.
  const Bytes rle8 = {3, 1, 0, 3, 2, 3, 2, 0,  // literal of 3, padded
                      0, 0,                    // end of line
                      0, 2, 2, 1,              // jump
                      9, 3,                    // run past the width
                      0, 0, 6, 2, 0, 1};
  const std::vector<std::vector<Rgb>> expected = {
      {p2, p2, p2, p2, p2, p2},
      {p0, p0, p3, p3, p3, p3},
      {p0, p0, p0, p0, p0, p0},
      {p1, p1, p1, p2, p3, p2},
  };
  const Bmp bmp8{.width = 6,
                 .height = 4,
                 .bits = 8,
                 .compression = 1,
                 .palette = palette,
                 .raw_pixels = rle8};
  EXPECT_EQ(Difference(ReadBmpPicture(bmp8.Build()), expected), "");

  // The same picture in RLE4: runs alternate the two indices of their byte.
  const Bytes rle4 = {3, 0x11, 0, 3, 0x23, 0x20,  // literal of 3 in 2 bytes
                      0, 0,    0, 2, 2,    1,    9, 0x33, 0, 0, 6, 0x22, 0, 1};
  const Bmp bmp4{.width = 6,
                 .height = 4,
                 .bits = 4,
                 .compression = 2,
                 .palette = palette,
                 .raw_pixels = rle4};
  EXPECT_EQ(Difference(ReadBmpPicture(bmp4.Build()), expected), "");

  // A run of two indices alternates them.
  const Bmp alternating{.width = 5,
                        .height = 1,
                        .bits = 4,
                        .compression = 2,
                        .palette = palette,
                        .raw_pixels = {5, 0x12, 0, 1}};
  EXPECT_EQ(
      Difference(ReadBmpPicture(alternating.Build()), {{p1, p2, p1, p2, p1}}),
      "");
}

// Hostile and damaged headers: a reason each, never a read past the bytes
// (the sanitizer build and the fuzzer watch that) and never an allocation
// the header alone asks for.
TEST(BmpPictureTest, DamagedFilesGetAReason) {
  const Bytes good =
      Bmp{.width = 5, .height = 3, .rows = DirectRows(24, false)}.Build();
  struct Case {
    std::string name;
    Bytes file;
    std::string reason;
  };
  const auto changed = [&](std::size_t at, std::uint32_t value,
                           bool sixteen = false) {
    Bytes file = good;
    if (sixteen) {
      Put16(file, at, value);
    } else {
      Put32(file, at, value);
    }
    return file;
  };
  std::vector<Case> cases = {
      {"empty", {}, "not a BMP picture"},
      {"another content", {'G', 'I', 'F', '8', '9', 'a'}, "not a BMP picture"},
      {"file header only", Bytes(good.begin(), good.begin() + 14),
       "truncated BMP"},
      {"header cut", Bytes(good.begin(), good.begin() + 40), "truncated BMP"},
      {"pixels cut", Bytes(good.begin(), good.end() - 5), "truncated BMP"},
      {"unknown header size", changed(14, 44),
       "unsupported BMP header of 44 bytes"},
      {"header size past the end", changed(14, 0xFFFFFFF0),
       "unsupported BMP header of 4294967280 bytes"},
      {"pixels past the end", changed(10, 0xFFFFFFFF), "truncated BMP"},
      {"pixels inside the headers", changed(10, 20),
       "damaged BMP: its pixels start at byte 20, inside its headers"},
      {"pixels at byte 0", changed(10, 0),
       "damaged BMP: its pixels start at byte 0, inside its headers"},
      {"zero width", changed(18, 0), "damaged BMP: size 0 x 3"},
      {"negative width", changed(18, 0xFFFFFFFF), "damaged BMP: size -1 x 3"},
      {"zero height", changed(22, 0), "damaged BMP: size 5 x 0"},
      {"most negative height", changed(22, 0x80000000),
       "too large: 5 x 2147483648"},
      {"60000 x 10", changed(18, 60000), "too large: 60000 x 3"},
      {"12 bits", changed(28, 12, true),
       "12-bit BMP pictures are not supported"},
      {"JPEG inside", changed(30, 4),
       "BMP pictures holding a JPEG are not supported"},
      {"PNG inside", changed(30, 5),
       "BMP pictures holding a PNG are not supported"},
      {"unknown compression", changed(30, 9), "unsupported BMP compression 9"},
      {"RLE8 of 24 bits", changed(30, 1),
       "damaged BMP: RLE with 24 bits a pixel"},
      {"bit fields of 24 bits", changed(30, 3),
       "24-bit bit-field BMP pictures are not supported"},
  };
  {
    Bytes bomb = changed(18, 20000);
    Put32(bomb, 22, 20000);
    cases.push_back({"20000 x 20000", bomb, "too large: 20000 x 20000"});
  }
  cases.push_back(
      {"no colour table",
       Bmp{.width = 5, .height = 3, .bits = 8, .rows = IndexRows(8, false)}
           .Build(),
       "damaged BMP: no colour table"});
  cases.push_back({"RLE without its end",
                   Bmp{.width = 6,
                       .height = 4,
                       .bits = 8,
                       .compression = 1,
                       .palette = {kBlack},
                       .raw_pixels = {3, 0, 0, 0}}
                       .Build(),
                   "truncated BMP"});
  cases.push_back({"RLE literal past the end",
                   Bmp{.width = 6,
                       .height = 4,
                       .bits = 8,
                       .compression = 1,
                       .palette = {kBlack},
                       .raw_pixels = {0, 200, 1, 1}}
                       .Build(),
                   "truncated BMP"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureRead read = ReadBmpPicture(c.file);
    EXPECT_EQ(read.reason, c.reason);
    EXPECT_TRUE(read.picture.empty());
  }
  // Every shorter start of a good file of each kind is refused, down from
  // the last row's used bytes (its padding may be missing).
  struct Whole {
    Bytes file;
    std::size_t padding;
  };
  const std::vector<Whole> kinds = {{good, 1},
                                    {Bmp{.width = 5,
                                         .height = 3,
                                         .bits = 4,
                                         .palette = kFivePalette,
                                         .rows = IndexRows(4, false)}
                                         .Build(),
                                     1},
                                    {Bmp{.width = 6,
                                         .height = 4,
                                         .bits = 8,
                                         .compression = 1,
                                         .palette = {kBlack, kRed},
                                         .raw_pixels = {3, 1, 0, 0, 2, 1, 0, 1}}
                                         .Build(),
                                     0}};
  for (const Whole& whole : kinds) {
    const Bytes& file = whole.file;
    const std::size_t needed = file.size() - whole.padding;
    ASSERT_TRUE(ReadBmpPicture(std::span(file.data(), needed)).Read());
    for (std::size_t length = 0; length < needed; ++length) {
      const PictureRead read = ReadBmpPicture(std::span(file.data(), length));
      EXPECT_FALSE(read.Read()) << "cut to " << length;
    }
  }
}

// A file of a few bytes may claim a picture of up to 100 megapixels when
// its pixels are run-length coded: that is within the limits, and it ends
// at once.
TEST(BmpPictureTest, AShortRunLengthFileMayFillALargePicture) {
  const Bmp bmp{.width = 4000,
                .height = 3000,
                .bits = 8,
                .compression = 1,
                .palette = {kRed},
                .raw_pixels = {255, 0, 0, 1}};
  const PictureRead read = ReadBmpPicture(bmp.Build());
  ASSERT_TRUE(read.Read()) << read.reason;
  EXPECT_EQ(read.picture.width(), 4000);
  EXPECT_EQ(read.picture.at(254, 2999), kRed);
  EXPECT_EQ(read.picture.at(255, 2999), kBlack);
}

}  // namespace
}  // namespace morvane::picture
