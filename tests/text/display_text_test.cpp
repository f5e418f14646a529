/*
 * Checks how file names are made fit for display: ShowableText replaces what a terminal could act
 * on or not decode, CellWidth counts the cells of the result, and FitToCells cuts or pads it to a
 * fixed number of cells. One table of cases serves two tests, first for the text and its computed
 * width, then for the cells a real TextScreen gives it. Random names then check the same rules
 * together, as well as that a second pass through ShowableText changes nothing. Digit grouping of
 * numbers is tested on its own.
 */
#include "text/display_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "text/text_screen.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

// Must stay above kShowableCases: objects at namespace scope are initialized in the order of their
// definition, and that table joins this string into its entries while it is being built.
const std::string kReplacement = "\uFFFD";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct ShowableCase {
  const char* name;
  // A std::string rather than a pointer, because one case holds a null byte and needs its length
  // given.
  std::string bytes;
  std::string showable;
  // Counted in screen cells, not bytes or characters: the 85 CJK characters of the last case are
  // 255 bytes but 170 cells.
  int width;
};

// Control characters turn into their PC glyphs, while invalid UTF-8 gives one replacement per
// byte, so the three bytes of an encoded surrogate give three. A combining mark at the start gets
// U+25CC to sit on, which is why that case is two cells wide. The stray byte literal is split
// after \xFF because the b that follows is a hex digit and would be read as part of the escape.
const ShowableCase kShowableCases[] = {
    {"plain name", "A.BMP", "A.BMP", 5},
    {"escape sequence", "a\x1B[2Jb", "a\u2190[2Jb", 6},
    {"line feed", "a\nb", "a\u25D9b", 3},
    {"carriage return and tab", "\r\t", "\u266A\u25CB", 2},
    {"bell and backspace", "\x07\x08", "\u2022\u25D8", 2},
    {"null byte", std::string("a\0b", 3), "a\u2400b", 3},
    {"delete", "\x7F", "\u2302", 1},
    {"C1 control characters", "\xC2\x85\xC2\x9B", "\u00E0\u00A2", 2},
    {"raw C1 bytes are invalid UTF-8", "\x85\x9B", kReplacement + kReplacement,
     2},
    {"stray byte",
     "a\xFF"
     "b",
     "a" + kReplacement + "b", 3},
    {"cut-off sequence", "\xE2\x82", kReplacement + kReplacement, 2},
    {"overlong slash", "\xC0\xAF", Repeat(kReplacement, 2), 2},
    {"overlong three bytes", "\xE0\x80\xAF", Repeat(kReplacement, 3), 3},
    {"overlong four bytes", "\xF0\x80\x80\xAF", Repeat(kReplacement, 4), 4},
    {"surrogate", "\xED\xA0\x80", Repeat(kReplacement, 3), 3},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", Repeat(kReplacement, 4), 4},
    {"Latin letters", "\xC5\xAF\xC5\xA1\xC3\xA1", "\u016F\u0161\u00E1", 3},
    {"CJK", "\xE6\xBC\xA2\xE5\xAD\x97.bmp", "\u6F22\u5B57.bmp", 8},
    {"emoji", "\xF0\x9F\x98\x80", "\U0001F600", 2},
    {"combining accent (NFD)", "e\xCC\x81.bmp", "e\u0301.bmp", 5},
    {"leading combining accent", "\xCC\x81x", "\u25CC\u0301x", 2},
    {"unassigned code point", "\xF3\xA0\x80\x80", kReplacement, 1},
    // A terminal that reorders right-to-left text would obey these across
    // the row: "photo<RLO>gnp.bmp" would read "photopmb.png".
    {"right-to-left override", "photo\u202Egnp.bmp",
     "photo" + kReplacement + "gnp.bmp", 13},
    {"bidirectional marks, embeddings and isolates",
     "\u200E\u200F\u202A\u202C\u2066\u2069\u061C", Repeat(kReplacement, 7), 7},
    {"Hebrew and Arabic letters", "\u05E9\u05DC\u05D5\u05DD \u0633\u0644",
     "\u05E9\u05DC\u05D5\u05DD \u0633\u0644", 7},
    {"255-byte name", std::string(251, 'n') + ".bmp",
     std::string(251, 'n') + ".bmp", 255},
    {"255-byte CJK name", Repeat("\xE6\xBC\xA2", 85), Repeat("\u6F22", 85),
     170},
};

TEST(ShowableText, MakesNamesSafeToWrite) {
  for (const ShowableCase& c : kShowableCases) {
    EXPECT_EQ(ShowableText(c.bytes), c.showable) << c.name;
    // Measures the expected text, not the result above, so a wrong width is reported apart from a
    // wrong conversion.
    EXPECT_EQ(CellWidth(c.showable), c.width) << c.name;
  }
}

TEST(ShowableText, TakesTheCellsTheConsoleGivesIt) {
  // Widths here and on the screen must agree, or cut names would push the
  // columns after them out of line.
  for (const ShowableCase& c : kShowableCases) {
    // The widest case has 255 cells; starting in column 2 it ends well before column 300, so a
    // change of row can't come from wrapping.
    TextScreen screen(300, 3);
    // Starting in column 2 leaves room to the left, so a carriage return or backspace that still
    // acted would show in the cursor column.
    screen.MoveCursor(2, 1);
    screen.WriteText(c.showable);
    EXPECT_EQ(screen.CursorColumn() - 2, c.width) << c.name;
    EXPECT_EQ(screen.CursorRow(), 1) << c.name << ": the cursor moved rows";
    EXPECT_EQ(screen.TakeBells(), 0) << c.name;
  }
}

TEST(ShowableText, NothingInItCanActOnTheTerminal) {
  std::string every_byte;
  // In ascending order no lead byte is followed by a continuation byte, so the upper 128 values
  // all arrive as invalid UTF-8.
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  const std::string showable = ShowableText(every_byte);
  // The bytes are read as unsigned; as signed char, those from 0x80 up would be negative and
  // wrongly count as below 0x20.
  for (unsigned char byte : showable) {
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << int{byte};
  }
  // No C1 control in UTF-8 form either (U+0080-U+009F is C2 80-C2 9F).
  EXPECT_EQ(showable.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(showable.find("\xC2\x85"), std::string::npos);
}

// Random names from pieces that tend to break decoders and width counts:
// controls, cut and overlong sequences, marks, wide characters.
std::string RandomName(std::mt19937& random) {
  // Neighbouring pieces can also join into new sequences: \xE2\x82 followed by \x80 is a complete
  // character. The null byte is built with an explicit length because the literal "\0" would
  // convert to an empty string.
  static const std::string kPieces[] = {"a",
                                        ".",
                                        " ",
                                        "\x1B",
                                        "\n",
                                        "\r",
                                        "\x07",
                                        "\x08",
                                        "\x7F",
                                        std::string(1, '\0'),
                                        "\xC2\x9B",
                                        "\xC2",
                                        "\xE2\x82",
                                        "\xFF",
                                        "\x80",
                                        "\xC0\xAF",
                                        "\xED\xA0\x80",
                                        "\xF4\x90\x80\x80",
                                        "\xC3\xA9",
                                        "\xCC\x81",
                                        "\xE2\x80\x8B",
                                        "\xE2\x80\xAE",
                                        "\xE6\xBC\xA2",
                                        "\xF0\x9F\x98\x80",
                                        "\xE2\x95\x94",
                                        "\xEF\xBF\xBD",
                                        "\xF3\xA0\x80\x80"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> count(0, 30);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string name;
  // The count runs down and may start at 0, which gives an empty name. Positions 7, 14, 21 and 28
  // from the end take a random byte instead of a piece, so a name of 30 parts has four of them.
  for (int i = count(random); i > 0; --i) {
    if (i % 7 == 0) {
      name += static_cast<char>(byte(random));
    } else {
      name += kPieces[piece(random)];
    }
  }
  return name;
}

TEST(ShowableText, HoldsItsPromisesForRandomNames) {
  std::mt19937 random(20261230);  // fixed, so a failure can be repeated
  for (int round = 0; round < 3000; ++round) {
    const std::string name = RandomName(random);
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::string showable = ShowableText(name);

    // Valid UTF-8 with no control character in it, and a fixed point.
    for (std::size_t i = 0; i < showable.size();) {
      const DecodedChar decoded = DecodeUtf8(showable, i);
      std::string again;
      AppendUtf8(again, decoded.character);
      // Encoding the decoded character again exposes invalid input: a stray byte decodes to U+FFFD
      // with length 1, but U+FFFD encodes to three bytes, so the two differ.
      ASSERT_EQ(showable.substr(i, decoded.length), again);
      // CharWidth gives -1 for controls and for marks that steer text direction; zero-width marks
      // give 0 and are allowed.
      ASSERT_GE(CharWidth(decoded.character), 0);
      i += decoded.length;
    }
    ASSERT_EQ(ShowableText(showable), showable);

    // The console gives it exactly CellWidth cells, on one row.
    TextScreen screen(400, 2);
    // A name has at most 30 parts of at most four bytes, and no byte gives more than one cell, so
    // 120 cells at most fit in the 400 columns without wrapping.
    screen.MoveCursor(2, 1);
    screen.WriteText(showable);
    ASSERT_EQ(screen.CursorColumn() - 2, CellWidth(showable));
    ASSERT_EQ(screen.CursorRow(), 1);

    // Fitting keeps a prefix and pads it with spaces to the exact width.
    for (int cells : {0, 1, 5, 47}) {
      const std::string fitted = FitToCells(showable, cells);
      ASSERT_EQ(CellWidth(fitted), cells);
      // Counts the bytes that both texts share from the start; whatever follows them in the fitted
      // text must be padding. For one cell and a leading wide character nothing is shared and the
      // single space is all padding.
      std::size_t same = 0;
      while (same < fitted.size() && same < showable.size() &&
             fitted[same] == showable[same]) {
        ++same;
      }
      ASSERT_EQ(fitted.find_first_not_of(' ', same), std::string::npos)
          << "fitted to " << cells;
    }
  }
}

TEST(FitToCells, CutsAndPadsToExactlyTheWidth) {
  // The width is 47 cells throughout. Twenty-four wide characters need 48, so 23 are kept for 46
  // cells and a space fills the last one; with an a in front, the same 23 fit exactly. A combining
  // mark takes no cell, so it stays with the last kept character even when all 47 cells are used.
  const struct {
    const char* name;
    std::string text;
    std::string fitted;
  } cases[] = {
      {"short name is padded", "A.BMP", "A.BMP" + std::string(42, ' ')},
      {"exact fit", std::string(47, 'x'), std::string(47, 'x')},
      {"long name is cut", std::string(60, 'x'), std::string(47, 'x')},
      {"wide character that does not fit whole becomes a space",
       Repeat("\u6F22", 24), Repeat("\u6F22", 23) + " "},
      {"wide characters that fit exactly", "a" + Repeat("\u6F22", 24),
       "a" + Repeat("\u6F22", 23)},
      {"mark on the last kept character stays",
       std::string(46, 'x') + "e\u0301zzz", std::string(46, 'x') + "e\u0301"},
      {"mark right after the cut stays", std::string(47, 'x') + "\u0301y",
       std::string(47, 'x') + "\u0301"},
      {"empty", "", std::string(47, ' ')},
  };
  for (const auto& c : cases) {
    const std::string fitted = FitToCells(c.text, 47);
    EXPECT_EQ(fitted, c.fitted) << c.name;
    EXPECT_EQ(CellWidth(fitted), 47) << c.name;
  }
}

TEST(FitToCells, ZeroOrNegativeWidthGivesNothing) {
  EXPECT_EQ(FitToCells("abc", 0), "");
  EXPECT_EQ(FitToCells("abc", -3), "");
  // One cell can't hold half of a wide character, so the result is a space and not an empty text.
  EXPECT_EQ(FitToCells("\u6F22", 1), " ");
}

TEST(GroupedNumber, GroupsTheDigitsByThree) {
  // The cases cover first groups of one, two and three digits, the step from 999 to 1,000, and the
  // largest 64-bit value, whose 20 digits leave two in front.
  const std::pair<std::uint64_t, const char*> kCases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {2431, "2,431"},
      {6912, "6,912"},
      {100000, "100,000"},
      {1048576, "1,048,576"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [number, grouped] : kCases) {
    EXPECT_EQ(GroupedNumber(number), grouped) << number;
  }
}

}  // namespace
}  // namespace morvane::text
