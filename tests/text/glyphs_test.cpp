/*
 * Checks the character tables and conversions that drawing text rests on. Bytes of the PC code
 * page become Unicode characters, which are encoded to and decoded from UTF-8, measured in cells,
 * and replaced by VT100 line letters or ASCII where a terminal can't show them. Widths come from
 * two sources, the locale tables and a built-in one, and the tests hold both to the same answers.
 * Several tests run through all 256 code page bytes, so a change to one table can fail tests of
 * another.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <clocale>
#include <set>
#include <string>

#include "text/ascii_fallback.hpp"
#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

// Control bytes are glyphs here, not actions: 0x0A gives U+25D9 and not a line feed.
TEST(Cp437, GivesThePcGlyphs) {
  const struct {
    std::uint8_t byte;
    char32_t character;
  } cases[] = {
      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'},
      {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x10, U'\u25BA'},
      {0x11, U'\u25C4'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
      {' ', U' '},       {'A', U'A'},       {'~', U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9B, U'\u00A2'},
      {0x9F, U'\u0192'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
      {0xBB, U'\u2557'}, {0xBC, U'\u255D'}, {0xC4, U'\u2500'},
      {0xC8, U'\u255A'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.character) << "byte " << int{c.byte};
  }
}

TEST(Cp437, EveryGlyphIsDistinctAndOneCellWide) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // Inserting a glyph already in the set gives false. The byte 0xFF therefore has to give U+00A0
    // and not a plain space, which 0x20 already gives.
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte;
    EXPECT_EQ(CharWidth(glyph), 1) << "byte " << byte;
  }
}

// Controls, including the range 0x80 to 0x9F, take the code page glyph of the same number, so 0x85
// becomes U+00E0. From 0xA0 on, the value is a Unicode character already and passes through
// unchanged.
TEST(ControlGlyph, ReplacesOnlyControlCharacters) {
  EXPECT_EQ(ControlGlyph(0x1B), U'\u2190');
  EXPECT_EQ(ControlGlyph(0x7F), U'\u2302');
  EXPECT_EQ(ControlGlyph(0x85), U'\u00E0');
  EXPECT_EQ(ControlGlyph(0x9F), U'\u0192');
  EXPECT_EQ(ControlGlyph(0xA0), U'\u00A0');
  EXPECT_EQ(ControlGlyph('a'), U'a');
  EXPECT_EQ(ControlGlyph(U'\u6F22'), U'\u6F22');
}

TEST(Utf8, EncodesAndDecodesAtTheLengthBoundaries) {
  // These are the first and last characters of each encoded length, together with 0xD7FF and
  // 0xE000, the neighbours of the surrogate range.
  const struct {
    char32_t character;
    std::size_t length;
  } cases[] = {{0, 1},      {0x7F, 1},    {0x80, 2},    {0x7FF, 2},
               {0x800, 3},  {0xD7FF, 3},  {0xE000, 3},  {0xFFFD, 3},
               {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}};
  for (const auto& c : cases) {
    std::string text;
    AppendUtf8(text, c.character);
    // Stops the test at a wrong length, since decoding a faulty encoding would only add misleading
    // failures.
    ASSERT_EQ(text.size(), c.length)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.character);
    const DecodedChar decoded = DecodeUtf8(text, 0);
    EXPECT_EQ(decoded.character, c.character)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.character);
    EXPECT_EQ(decoded.length, c.length)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.character);
  }
}

TEST(Utf8, DecodesFromAPositionInsideTheText) {
  // The a is byte 0, U+00E9 takes bytes 1 and 2, and the emoji bytes 3 to 6, so position 2 falls
  // inside a character.
  const std::string text = "a\u00E9\U0001F600";
  EXPECT_EQ(DecodeUtf8(text, 1).character, U'\u00E9');
  EXPECT_EQ(DecodeUtf8(text, 3).character, U'\U0001F600');
  EXPECT_EQ(DecodeUtf8(text, 3).length, 4u);
  // Starting inside a character gives one replacement per byte.
  EXPECT_EQ(DecodeUtf8(text, 2).character, kReplacementCharacter);
  EXPECT_EQ(DecodeUtf8(text, 2).length, 1u);
}

TEST(Utf8, DecodesAWholeText) {
  // Eight bytes decode to five characters. The literal is split because the a would otherwise be
  // read as another hex digit of \xFF.
  EXPECT_EQ(DecodeUtf8Text("e\u0301\u6F22\xFF"
                           "a"),
            (std::u32string{U'e', U'\u0301', U'\u6F22', kReplacementCharacter,
                            U'a'}));
  EXPECT_EQ(DecodeUtf8Text(""), std::u32string{});
}

TEST(CharWidth, DoesNotDependOnTheProcessLocale) {
  // In the "C" locale wcwidth knows no character beyond ASCII; the widths
  // must still be those a UTF-8 terminal uses.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because the next setlocale call may overwrite the text the returned pointer refers to.
  const std::string saved = previous != nullptr ? previous : "C";
  std::setlocale(LC_ALL, "C");
  // Width 0 marks characters that take no cell of their own, such as U+0301. -1 marks those that
  // must not be written as they are: controls and direction marks, but not right-to-left letters
  // such as U+05D0.
  const struct {
    char32_t character;
    int width;
  } cases[] = {{'a', 1},        {U'\u00E9', 1},  {U'\u2554', 1},
               {U'\u0301', 0},  {U'\u200B', 0},  {U'\u6F22', 2},
               {U'\uAC00', 2},  {U'\uFF21', 2},  {U'\U0001F600', 2},
               {0x1B, -1},      {0x85, -1},      {U'\u202E', -1},
               {U'\u200F', -1}, {U'\u2068', -1}, {U'\u05D0', 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(CharWidth(c.character), c.width)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.character);
  }
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(BuiltInCharWidth, AgreesWithTheLocaleTables) {
  // The table stands in for glibc's where C.UTF-8 is missing; for the
  // characters Morvane draws and common names they must give the same.
  const char32_t samples[] = {
      'a',       U'\u00E9',     U'\u016F',     U'\u0301',     U'\u0308',
      U'\u20D7', U'\u200B',     U'\u200D',     U'\uFE0F',     U'\u1100',
      U'\u3042', U'\u30A2',     U'\u4E00',     U'\u6F22',     U'\u9FA5',
      U'\uAC00', U'\uD7A3',     U'\uFF21',     U'\uFFE5',     U'\u2E80',
      U'\u3000', U'\U0001F600', U'\U0001F680', U'\U0001F914', U'\U00020000',
      U'\u231A', U'\u2614',     U'\u26A1',     U'\u2705',     0x1B,
      0x7F,      0x9B,          U'\uFFFD',     U'\u25CC',     U'\u202E',
      U'\u200E', U'\u2066',     U'\u061C',     U'\u05D0',     U'\u0627'};
  for (char32_t c : samples) {
    EXPECT_EQ(BuiltInCharWidth(c), CharWidth(c))
        << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
  // Asks the built-in table directly, because box drawing must line up even where the locale
  // tables are not available.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(BuiltInCharWidth(glyph), 1) << "byte " << byte;
  }
}

TEST(CharWidth, PlainWidthsAreTheLocaleTablesWidths) {
  // The characters CharWidth answers without a look-up must be one cell in
  // glibc's C.UTF-8 tables and in the built-in one alike.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  // Counted so that the test also fails when HasPlainWidth accepts too few or too many characters;
  // without the count, one that refused everything would pass.
  int plain = 0;
  for (char32_t c = 0; c < 0x3000; ++c) {
    if (!HasPlainWidth(c)) continue;
    ++plain;
    EXPECT_EQ(BuiltInCharWidth(c), 1)
        << "U+" << std::hex << static_cast<std::uint32_t>(c);
    // newlocale gives a null locale where C.UTF-8 is not installed; then only the built-in table
    // is compared.
    if (utf8 != locale_t{}) {
      // uselocale switches this thread alone, and the old locale returns right after the one
      // wcwidth call, before any failure message is formatted.
      const locale_t previous = uselocale(utf8);
      const int width = wcwidth(static_cast<wchar_t>(c));
      uselocale(previous);
      EXPECT_EQ(width, 1) << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  if (utf8 != locale_t{}) freelocale(utf8);
  // ASCII, U+00A0-U+02FF and U+2500-U+259F.
  EXPECT_EQ(plain, 95 + 608 + 160);
}

TEST(LineDrawingSymbol, NamesTheVt100LineCharacter) {
  // Single and double lines share a letter, as the VT100 set has only single ones: U+2500 and
  // U+2550 both give q. A null character means there is no counterpart and the caller needs
  // another fallback.
  const struct {
    char32_t character;
    char letter;
  } cases[] = {
      {U'\u2500', 'q'},  {U'\u2550', 'q'}, {U'\u2502', 'x'},  {U'\u2551', 'x'},
      {U'\u250C', 'l'},  {U'\u2554', 'l'}, {U'\u2510', 'k'},  {U'\u2557', 'k'},
      {U'\u2514', 'm'},  {U'\u255A', 'm'}, {U'\u2518', 'j'},  {U'\u255D', 'j'},
      {U'\u251C', 't'},  {U'\u2560', 't'}, {U'\u2524', 'u'},  {U'\u2563', 'u'},
      {U'\u252C', 'w'},  {U'\u2566', 'w'}, {U'\u2534', 'v'},  {U'\u2569', 'v'},
      {U'\u253C', 'n'},  {U'\u256C', 'n'}, {U'\u2592', 'a'},  {U'\u2588', '0'},
      {U'\u25BA', '\0'}, {U'A', '\0'},     {U'\u00E9', '\0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineDrawingSymbol(c.character), c.letter)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.character);
  }
}

TEST(AsciiFallback, GivesPlainTextOfTheSameWidth) {
  // The length of the text equals the width in cells, so columns stay aligned: the wide U+6F22
  // gives two question marks and the combining U+0301 gives nothing.
  const struct {
    char32_t character;
    const char* text;
  } cases[] = {
      {U'A', "A"},      {U'~', "~"},      {U'\u25BA', ">"},  {U'\u25C4', "<"},
      {U'\u016F', "u"}, {U'\u0161', "s"}, {U'\u00E1', "a"},  {U'\u00C7', "C"},
      {U'\u00DF', "s"}, {U'\u2500', "-"}, {U'\u2551', "|"},  {U'\u2554', "+"},
      {U'\u263A', "?"}, {U'\uFFFD', "?"}, {U'\u6F22', "??"}, {U'\u0301', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsciiFallback(c.character), c.text)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.character);
  }
}

TEST(AsciiFallback, EveryPcGlyphBecomesOnePrintableCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view text =
        AsciiFallback(Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    // Has to hold before text[0] is read, so a wrong size ends the test here.
    ASSERT_EQ(text.size(), 1u) << "byte " << byte;
    EXPECT_TRUE(text[0] >= 0x20 && text[0] < 0x7F) << "byte " << byte;
  }
}

}  // namespace
}  // namespace morvane::text
