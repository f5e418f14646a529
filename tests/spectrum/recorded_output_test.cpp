// The screens, pictures and streams Morvane makes, held to digests recorded
// from the program as it was before its engine was reshaped: a change that
// moves one byte of any output shows here, whatever else it keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "spectrum/colour_screen.hpp"
#include "spectrum/exact_picture.hpp"
#include "spectrum/mono_screen.hpp"
#include "spectrum/palette_colours.hpp"
#include "spectrum/screen_picture.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::spectrum {
namespace {

// FNV-1a, 64 bits, as sixteen hex digits.
class Digest {
 public:
  // The hash carries on from call to call, so splitting the bytes differently changes nothing, but
  // their order does. The xor comes before the multiplication, as FNV-1a has it, and the product
  // wraps modulo 2 to the 64.
  void Add(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      hash_ = (hash_ ^ byte) * 0x100000001B3ULL;
    }
  }
  void Add(const std::string& text) {
    Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                  text.size()));
  }
  std::string Hex() const {
    // Sixteen digits and the ending zero; the padding keeps leading zeros, as in 06d66631d9f73f9a.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

std::string DigestOf(const AttributedScreen& screen) {
  Digest digest;
  digest.Add(screen.display);
  digest.Add(screen.attributes);
  return digest.Hex();
}

// A small generator of its own, so that the pictures do not depend on how
// a standard library spreads its random numbers.
class Noise {
 public:
  // The added 1 makes seed 0 start from 1: a state of 0 would stay 0 through every shift and xor.
  // The product wraps modulo 2 to the 32.
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    // An xorshift step. The state is also the result, so one call more or less changes the rest of
    // the picture drawn from it.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 24); }

 private:
  std::uint32_t state_;
};

// A photograph's kind of picture in sRGB: smooth ramps that fold back,
// hard edges, and grain.
Picture PhotoLike(int width, int height, std::uint32_t seed) {
  Picture picture(width, height);
  Noise noise(seed);
  // Rises from 0 to 255 and falls back without a jump: 255 and 256 both give 255, and 511 and 512
  // both give 0. The value must not be negative, as % would then give a negative phase.
  const auto fold = [](int value) {
    const int phase = value % 512;
    return phase < 256 ? phase : 511 - phase;
  };
  const auto level = [&noise](int value) {
    // Grain of -12 to 12 is added in int and clamped before the cast, since 250 + 12 = 262 would
    // wrap to 6 as a byte. Each call draws one number from the noise.
    const int grained = value + static_cast<int>(noise.Next() % 25) - 12;
    return static_cast<std::uint8_t>(grained < 0     ? 0
                                     : grained > 255 ? 255
                                                     : grained);
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Tiles of 37 x 29 pixels do not line up with the 8 x 8 cells, so edges fall inside cells.
      // Every third tile along a row or column has blue at 220; elsewhere blue is at most 127,
      // both before grain.
      const bool edge = (x / 37 + y / 29) % 3 == 0;
      // Calls inside braces run from left to right, so red, green and blue take their grain in
      // that order. As arguments in parentheses their order would be left to the compiler, and the
      // digests with it.
      picture.at(x, y) = Rgb{level(fold(3 * x + y)), level(fold(2 * y + x / 2)),
                             level(edge ? 220 : fold(x + 4 * y) / 2)};
    }
  }
  return picture;
}

LinearImage Linearised(const Picture& picture) {
  LinearImage image(picture.width(), picture.height());
  for (std::size_t i = 0; i < image.pixels().size(); ++i) {
    image.pixels()[i] = ToLinear(picture.pixels()[i]);
  }
  return image;
}

// Each pixel a random level in each channel: no cell is easy.
LinearImage RandomLevels(std::uint32_t seed) {
  Picture picture(256, 192);
  Noise noise(seed);
  for (Rgb& pixel : picture.pixels()) {
    pixel = Rgb{noise.Byte(), noise.Byte(), noise.Byte()};
  }
  return Linearised(picture);
}

// A few palette colours in random places: many colourings tie.
LinearImage PaletteNoise(std::uint32_t seed) {
  LinearImage picture(256, 192);
  Noise noise(seed);
  // Three colours are below 8 and three, 9, 13 and 15, are BRIGHT, so a cell can hold both kinds,
  // which one attribute cannot show.
  const int colours[] = {0, 2, 6, 9, 13, 15};
  for (Linear& pixel : picture.pixels()) {
    pixel =
        PaletteLinear()[static_cast<std::size_t>(colours[noise.Next() % 6])];
  }
  return picture;
}

LinearImage FlatGrey() {
  LinearImage picture(256, 192);
  // The level is given in linear light, not as sRGB, and every pixel is equal, so any pattern in
  // the screen comes from the conversion alone.
  for (Linear& pixel : picture.pixels()) pixel = {0.18f, 0.18f, 0.18f};
  return picture;
}

struct Fixture {
  std::string name;
  LinearImage picture;
};
// Built anew from fixed seeds at each call. The order counts: recorded digests are matched by
// position, and each picture accounts for twelve in a row in both tests that use this list.
std::vector<Fixture> Fixtures() {
  return {{"photo", Linearised(PhotoLike(256, 192, 1))},
          {"random", RandomLevels(2)},
          {"palette noise", PaletteNoise(3)},
          {"grey", FlatGrey()}};
}

constexpr Dither kDithers[] = {Dither::kNone, Dither::kFloydSteinberg,
                               Dither::kAtkinson, Dither::kOrdered};
constexpr BrightMode kBrightModes[] = {BrightMode::kAuto, BrightMode::kOff,
                                       BrightMode::kOn};

std::string CaseName(const std::string& picture, Dither dither, int option) {
  return picture + ", dither " + std::to_string(static_cast<int>(dither)) +
         ", " + std::to_string(option);
}

// Compares what was made, case by case, with what was recorded; a case that
// differs is named with its new digest.
void ExpectRecorded(const std::vector<std::string>& names,
                    const std::vector<std::string>& made,
                    const std::vector<std::string>& recorded) {
  // Also keeps the loop below from reading past the end of recorded. names must hold one entry for
  // each digest, in the same order.
  if (made.size() != recorded.size()) {
    // A new list of cases: what it makes, to be recorded.
    std::string list;
    for (const std::string& digest : made) list += "\"" + digest + "\",\n";
    // FAIL returns from this function, so the cases are not compared one by one; the list is laid
    // out to be pasted into the test.
    FAIL() << made.size() << " cases, " << recorded.size() << " recorded:\n"
           << list;
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i], recorded[i]) << names[i];
  }
}

// Four pictures by four dithers by three modes make 48 digests: each line of the list is one
// dither in auto, off and on, and four lines are one picture. Equal neighbours are no slip: in the
// fifth line auto made the same screen as off.
TEST(RecordedOutputTest, ColourScreensOfEveryDitherAndBrightMode) {
  std::vector<std::string> names;
  std::vector<std::string> made;
  for (const Fixture& fixture : Fixtures()) {
    for (const Dither dither : kDithers) {
      for (const BrightMode bright : kBrightModes) {
        names.push_back(
            CaseName(fixture.name, dither, static_cast<int>(bright)));
        made.push_back(DigestOf(ColourScreen(fixture.picture, dither, bright)));
      }
    }
  }
  ExpectRecorded(names, made,
                 {
                     "3d35455fe781f45b", "f4bba1f4efcb86e1", "6866472e06db51e2",
                     "4df936e54de7fba2", "ab2b4adc830b0968", "344854bc3da18531",
                     "415e9617bd531d8f", "daa6b1401a567384", "06d66631d9f73f9a",
                     "a5e031ab76296070", "9267634c4c25bc4e", "d5e7e0eb5aba91ca",
                     "585f7bd12d9c296e", "585f7bd12d9c296e", "ba4a29dd6c36bd92",
                     "e91842163c0167e0", "92a24f59925f11ae", "62f0343b225c302d",
                     "574e1261e206b298", "df2955ed57f99f92", "6163c968e65f88ba",
                     "d34a3afb360609e9", "bbf35901d28098b1", "e7481a68cf547339",
                     "e2fa9dcc3487b6cd", "e2fa9dcc3487b6cd", "e9f3974e7b71a641",
                     "744c3cc0878086aa", "2894b63818112abf", "a20218f308c01eee",
                     "d855e28f501abc43", "707ad61e65ab10c2", "59ec10934cea2ab4",
                     "bc48761ea1b503ab", "17bf8b442813293a", "473c737ca802ebfe",
                     "97792ea40082ff25", "97792ea40082ff25", "f97fca3e173cff25",
                     "bf0fe110f693831b", "bf0fe110f693831b", "cc705d315ad6d91d",
                     "7e0df8d89aa34a16", "7e0df8d89aa34a16", "e66d55e72455bd28",
                     "b4eccb5975887725", "2ee55ab31f9b8c25", "b4eccb5975887725",
                 });
}

// MonoScreen is called directly, without fitting, as the pictures are already 256 x 192. Each line
// of the list is one dither with the three attributes.
TEST(RecordedOutputTest, MonoScreensOfEveryDitherAndAttribute) {
  std::vector<std::string> names;
  std::vector<std::string> made;
  for (const Fixture& fixture : Fixtures()) {
    for (const Dither dither : kDithers) {
      // Black on white, white on black, and bright red on blue.
      for (const std::uint8_t attribute : {0x38, 0x07, 0x4A}) {
        // 0x4A is 0x40 for BRIGHT, paper 1 * 8 and ink 2; the name shows it in decimal, as 74.
        names.push_back(CaseName(fixture.name, dither, attribute));
        made.push_back(
            DigestOf(MonoScreen(fixture.picture, dither, attribute)));
      }
    }
  }
  ExpectRecorded(names, made,
                 {
                     "7c1302f790e11e5c", "72ad246c312b079c", "f47cd405aa4e549c",
                     "75769d3a5eb1e937", "c381953a8cdb5d7b", "74f8d69659aa467b",
                     "29df7ed3c13dcdc2", "74574aaa9c3492fe", "37e32448fb92cbfe",
                     "330412bd39a23428", "85d2ebf1a8f3cad8", "b417ff59e7fe57d8",
                     "5982c72af4b5c49d", "e968d2cfb2ceafdd", "abea6bb7f7d090dd",
                     "393b1a1d32297d62", "cbabeb20fe33d19a", "87324cc86ad78a9a",
                     "43a7c78b02c27220", "413f3d5756147164", "80dfef26f0e63e64",
                     "e14ace70c0935458", "3a97b676976cc748", "2013239779c95448",
                     "40451904625772d1", "f8ee021e79a3a031", "4404440710f75931",
                     "d6dbc48c43986922", "e980702e351c4366", "db0e96259fe2bc66",
                     "3dbff20360177289", "5b99c53e4be9395d", "1e1b5e2690eb1a5d",
                     "a9c0757077fe1548", "8c538a530df60584", "fbbf582940e7d284",
                     "97792ea40082ff25", "a61bf299fe5bd225", "b3d09a57af268325",
                     "d8cd821d0231650e", "8ea58f0ec9ed5c36", "14096ddd1201d536",
                     "a331ba48fff055a7", "3d612979befdd13b", "b3346bad07b0ba3b",
                     "52e62fbf5ece7725", "f695de4c4b325a25", "044a8609fbfd0b25",
                 });
}

// From a picture as a reader hands it on: fitted from other sizes, taken as
// it is when it obeys the cells, and the faults of one that nearly does.
TEST(RecordedOutputTest, PicturesFittedOrTakenExactly) {
  std::vector<std::string> names;
  std::vector<std::string> made;
  // The screen is 4:3. A picture of 320 x 200 is wider than that and one of 150 x 400 narrower, so
  // padding and cropping work on different sides of the two.
  const Picture wide = PhotoLike(320, 200, 4);
  const Picture tall = PhotoLike(150, 400, 5);
  for (const Dither dither : kDithers) {
    for (const FitMode fit : {FitMode::kPad, FitMode::kCrop}) {
      // Colour and then mono for each fit: 4 dithers * 2 fits * 2 screens fill the first 16
      // recorded digests.
      ColourOptions colour;
      colour.dither = dither;
      colour.fit = fit;
      MonoOptions mono;
      mono.dither = dither;
      mono.fit = fit;
      names.push_back(CaseName("wide colour", dither, static_cast<int>(fit)));
      made.push_back(DigestOf(ConvertToColourScreen(wide, colour)));
      names.push_back(CaseName("tall mono", dither, static_cast<int>(fit)));
      made.push_back(DigestOf(ConvertToMonoScreen(tall, mono)));
    }
  }

  // Two colours to each cell, the pair and BRIGHT changing from cell to
  // cell; then one pixel in one cell of a third colour.
  Picture exact(256, 192);
  Noise noise(6);
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 32; ++column) {
      // One draw decides BRIGHT for both colours, as an attribute has a single bit for it. The two
      // colours may come out equal, which leaves a cell of one colour.
      const int bright = noise.Next() % 2 ? kBrightIndex : 0;
      const int first = static_cast<int>(noise.Next() % 8) | bright;
      const int second = static_cast<int>(noise.Next() % 8) | bright;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          exact.at(column * 8 + x, row * 8 + y) =
              PaletteSrgb(noise.Next() % 3 ? first : second);
        }
      }
    }
  }
  for (const BrightMode bright : kBrightModes) {
    const std::optional<AttributedScreen> screen = ExactScreen(exact, bright);
    names.push_back("exact, " + std::to_string(static_cast<int>(bright)));
    // The picture has cells of both kinds, so forcing BRIGHT off or on gives no screen, recorded
    // as none. Auto gives one and no faults, and the digest of no faults is the starting hash,
    // cbf29ce484222325.
    made.push_back(screen ? DigestOf(*screen) : "none");
    Digest faults;
    for (const std::string& fault : ExactFaults(exact, bright)) {
      // The newline marks where a fault ends, so that the same text split into other faults gives
      // another digest.
      faults.Add(fault + "\n");
    }
    names.push_back("exact faults, " +
                    std::to_string(static_cast<int>(bright)));
    made.push_back(faults.Hex());
  }
  Picture broken = exact;
  // This pixel is in the cell at column 12, row 6, and its colour is not in the palette.
  broken.at(100, 50) = Rgb{0x12, 0x80, 0x40};
  // Pixels (8, 0) and (9, 1) share the cell at column 1, row 0: white with BRIGHT and blue without
  // it, which no attribute can hold together.
  broken.at(8, 0) = PaletteSrgb(15);
  broken.at(9, 1) = PaletteSrgb(1);
  Digest faults;
  for (const std::string& fault : ExactFaults(broken, BrightMode::kAuto)) {
    faults.Add(fault + "\n");
  }
  names.push_back("broken faults");
  made.push_back(faults.Hex());
  ExpectRecorded(names, made,
                 {
                     "db7fb731900ce69d",
                     "4471f91c01eb60a2",
                     "e2667e5debc16e62",
                     "820bb3e0156fe162",
                     "5043fb005d91288d",
                     "0e023e20ed8d8473",
                     "7ac03ef0966b2589",
                     "44cafa4c4e1383c9",
                     "27d5e9bf9e596d64",
                     "3d8a204d985a22ce",
                     "d28a6a5fa13efcb8",
                     "e5298d03abda9f59",
                     "867076ba1edb0b42",
                     "b255703d2f03d1d0",
                     "2084b75f00178efe",
                     "1321e384388afe7a",
                     "8c072b08d8a312b0",
                     "cbf29ce484222325",
                     "none",
                     "76226e83df7c9272",
                     "none",
                     "7a5988dcfe0fbacf",
                     "a66c42f0b1c15b2b",
                 });
}

// Screen files of each length shown as pictures, and the streams made of
// them.
TEST(RecordedOutputTest, ScreenFilesDecodedAndCompressed) {
  std::vector<std::string> names;
  std::vector<std::string> made;
  const AttributedScreen screen =
      ColourScreen(Linearised(PhotoLike(256, 192, 7)), Dither::kFloydSteinberg,
                   BrightMode::kAuto);
  std::vector<std::uint8_t> full(kDisplayFileSize + kAttributeFileSize);
  // The inner copy runs first and returns the end of the display bytes, which is where the
  // attributes start.
  std::copy(
      screen.attributes.begin(), screen.attributes.end(),
      std::copy(screen.display.begin(), screen.display.end(), full.begin()));
  // Every fourth cell flashing, which the picture shows as its first phase.
  for (std::size_t cell = 0; cell < kAttributeFileSize; cell += 4) {
    // Bit 7 is FLASH; setting it this way leaves ink, paper and BRIGHT as they were.
    full[kDisplayFileSize + cell] |= 0x80;
  }
  const std::vector<std::uint8_t> display(full.begin(),
                                          full.begin() + kDisplayFileSize);
  // The header is zero apart from its nine signature bytes. The digests recorded for the file with
  // and without it are equal: the header must not change the picture.
  std::vector<std::uint8_t> plus3(kPlus3DosHeaderSize, 0);
  const std::string signature = "PLUS3DOS\x1A";
  std::copy(signature.begin(), signature.end(), plus3.begin());
  plus3.insert(plus3.end(), full.begin(), full.end());
  const std::vector<std::uint8_t>* files[] = {&display, &full, &plus3};
  for (const std::vector<std::uint8_t>* file : files) {
    const std::optional<ScreenPicture> picture = DecodeScreenFile(*file);
    names.push_back("decoded " + std::to_string(file->size()));
    Digest digest;
    if (picture) digest.Add(*picture);
    made.push_back(picture ? digest.Hex() : "none");
  }
  // The file with the header is left out here. Two lengths in two versions follow the three
  // decoded pictures, seven digests in all.
  for (const std::vector<std::uint8_t>* file : {files[0], files[1]}) {
    for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
      Digest digest;
      digest.Add(CompressZx0(*file, version));
      names.push_back("zx0 " + std::to_string(file->size()) + ", version " +
                      std::to_string(static_cast<int>(version)));
      made.push_back(digest.Hex());
    }
  }
  ExpectRecorded(names, made,
                 {
                     "3bf52f8184d5cb49",
                     "5b1aca86261e877d",
                     "5b1aca86261e877d",
                     "d84be0c16900ead8",
                     "0e86ad3881a7aea5",
                     "9e1ebd5741e19a36",
                     "6b87179f669baa45",
                 });
}

}  // namespace
}  // namespace morvane::spectrum
