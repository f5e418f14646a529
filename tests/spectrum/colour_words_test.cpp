/*
 * Checks the words that describe attributes, from a single byte up to a whole screen file. One
 * attribute is spelled out, a set of them becomes a key or a count, and a file's form adds its
 * size, its header and its flashing cells. The file cases are first split into parts, and the form
 * is then built from those parts and the full file size.
 */
#include "spectrum/colour_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::spectrum {
namespace {

// Ink is the low three bits and paper the next three: 0x4A is 0x40 + 1 * 8 + 2. BRIGHT is always
// written, FLASH only when set.
TEST(ColourWordsTest, AnAttributeAsBasicSetsIt) {
  const std::pair<std::uint8_t, std::string> kCases[] = {
      {0x38, "INK 0 PAPER 7 BRIGHT 0"},
      {0x07, "INK 7 PAPER 0 BRIGHT 0"},
      {0x4A, "INK 2 PAPER 1 BRIGHT 1"},
      {0xB8, "INK 0 PAPER 7 BRIGHT 0 FLASH 1"},
      {0xFF, "INK 7 PAPER 7 BRIGHT 1 FLASH 1"},
  };
  for (const auto& [byte, words] : kCases) {
    EXPECT_EQ(AttributeWords(Attribute(byte)), words) << int{byte};
  }
}

// Up to three attributes are named, the most used first (as many: the
// first seen first); more are counted.
TEST(ColourWordsTest, TheKeyNamesFewAttributesAndCountsMany) {
  std::vector<std::uint8_t> attributes(768, 0x38);
  EXPECT_EQ(ColourKeyOf(attributes).key, "INK 0 PAPER 7 BRIGHT 0");
  EXPECT_EQ(ColourKeyOf(attributes).short_key, "1 attribute");

  // The counts are now 765, 2 and 1, so 0x0A comes second and 0x47 last.
  attributes[700] = 0x47;
  attributes[0] = 0x0A;
  attributes[1] = 0x0A;
  EXPECT_EQ(ColourKeyOf(attributes).key,
            "INK 0 PAPER 7 BRIGHT 0, INK 2 PAPER 1 BRIGHT 0, "
            "INK 7 PAPER 0 BRIGHT 1");
  EXPECT_EQ(ColourKeyOf(attributes).short_key, "3 attributes");

  // A fourth distinct value turns the whole key into a count.
  attributes[5] = 0x80;
  EXPECT_EQ(ColourKeyOf(attributes).key, "4 attributes");
  EXPECT_EQ(ColourKeyOf(attributes).short_key, "4 attributes");

  for (std::size_t i = 0; i < 768; ++i) {
    // The cast wraps at 256, so each byte value occurs three times.
    attributes[i] = static_cast<std::uint8_t>(i);
  }
  EXPECT_EQ(ColourKeyOf(attributes).key, "256 attributes");
}

TEST(ColourWordsTest, AScreenFilesFormSaysWhatItHoldsAndWhatFlashes) {
  std::vector<std::uint8_t> full(6912, 0x38);
  // Both bytes have bit 0x80 set; the rest, 0x38, do not.
  full[6144 + 3] = 0xB8;
  full[6144 + 700] = 0xC7;
  std::vector<std::uint8_t> plus3(128, 0);
  const std::string signature = "PLUS3DOS\x1A";
  std::copy(signature.begin(), signature.end(), plus3.begin());
  // 128 + 6912 makes 7040: the size counts the header, while the flashing cells must be found
  // beyond it.
  plus3.insert(plus3.end(), full.begin(), full.end());
  std::vector<std::uint8_t> one_flash = full;
  one_flash[6144 + 700] = 0x47;
  const struct {
    std::vector<std::uint8_t> file;
    std::string form;
  } kCases[] = {
      {std::vector<std::uint8_t>(6144, 0xFF), "6144 bytes, no attributes"},
      {std::vector<std::uint8_t>(6912, 0x38), "6912 bytes"},
      {full, "6912 bytes, 2 cells flash"},
      {one_flash, "6912 bytes, 1 cell flashes"},
      {plus3, "7040 bytes, +3 disk header, 2 cells flash"},
  };
  for (const auto& c : kCases) {
    const std::optional<ScreenFileParts> parts = SplitScreenFile(c.file);
    ASSERT_TRUE(parts);
    const ScreenFileForm form = ScreenFileFormOf(*parts, c.file.size());
    EXPECT_EQ(form.form, c.form);
    EXPECT_EQ(form.short_form, std::to_string(c.file.size()) + " bytes");
  }
  EXPECT_EQ(FlashingCells(std::span(full).subspan(6144)), 2u);
}

}  // namespace
}  // namespace morvane::spectrum
