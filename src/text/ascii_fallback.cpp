/*
 * Turns one character into plain ASCII by trying sources in a fixed order: the printable range, a
 * Latin table indexed by code point, a list of single symbols, the line-drawing ranges and last
 * the cell width. The first source that knows the character decides. The views returned point into
 * string literals, so they stay valid after the call.
 */
#include "text/ascii_fallback.hpp"

#include "text/utf8.hpp"

namespace morvane::text {
namespace {

struct Symbol {
  char32_t first, last;
  char letter;
};

// Both ends of a range are included. Code points in the gaps, such as the diagonals U+2571 to
// U+2573, match no entry and have no letter.
constexpr Symbol kLineDrawing[] = {
    {0x2500, 0x2501, 'q'}, {0x2502, 0x2503, 'x'}, {0x2504, 0x2505, 'q'},
    {0x2506, 0x2507, 'x'}, {0x2508, 0x2509, 'q'}, {0x250A, 0x250B, 'x'},
    {0x250C, 0x250F, 'l'}, {0x2510, 0x2513, 'k'}, {0x2514, 0x2517, 'm'},
    {0x2518, 0x251B, 'j'}, {0x251C, 0x2523, 't'}, {0x2524, 0x252B, 'u'},
    {0x252C, 0x2533, 'w'}, {0x2534, 0x253B, 'v'}, {0x253C, 0x254B, 'n'},
    {0x254C, 0x254D, 'q'}, {0x254E, 0x254F, 'x'}, {0x2550, 0x2550, 'q'},
    {0x2551, 0x2551, 'x'}, {0x2552, 0x2554, 'l'}, {0x2555, 0x2557, 'k'},
    {0x2558, 0x255A, 'm'}, {0x255B, 0x255D, 'j'}, {0x255E, 0x2560, 't'},
    {0x2561, 0x2563, 'u'}, {0x2564, 0x2566, 'w'}, {0x2567, 0x2569, 'v'},
    {0x256A, 0x256C, 'n'}, {0x256D, 0x256D, 'l'}, {0x256E, 0x256E, 'k'},
    {0x256F, 0x256F, 'j'}, {0x2570, 0x2570, 'm'}, {0x2574, 0x2574, 'q'},
    {0x2575, 0x2575, 'x'}, {0x2576, 0x2576, 'q'}, {0x2577, 0x2577, 'x'},
    {0x2578, 0x2578, 'q'}, {0x2579, 0x2579, 'x'}, {0x257A, 0x257A, 'q'},
    {0x257B, 0x257B, 'x'}, {0x257C, 0x257C, 'q'}, {0x257D, 0x257D, 'x'},
    {0x257E, 0x257E, 'q'}, {0x257F, 0x257F, 'x'}, {0x2588, 0x2588, '0'},
    {0x2591, 0x2591, 'h'}, {0x2592, 0x2593, 'a'}};

// U+00A0 to U+017F: Latin-1 symbols and the Latin letters without accents.
constexpr std::string_view kLatin =
    " !cL?Y|S\"ca<--r-o+23'uP.,1o>????"
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuypy"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// Holds the codes 0x20 to 0x7E in order, so a code less 0x20 is its index: 'A' is at 0x41 - 0x20 =
// 33.
constexpr std::string_view kPrintableAscii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

struct Replacement {
  char32_t character;
  std::string_view text;
};

constexpr Replacement kSymbols[] = {
    {U'\u2013', "-"},  {U'\u2014', "-"},  {U'\u2018', "'"}, {U'\u2019', "'"},
    {U'\u201C', "\""}, {U'\u201D', "\""}, {U'\u2022', "*"}, {U'\u2190', "<"},
    {U'\u2191', "^"},  {U'\u2192', ">"},  {U'\u2193', "v"}, {U'\u2194', "-"},
    {U'\u2195', "|"},  {U'\u2219', "."},  {U'\u25B2', "^"}, {U'\u25BA', ">"},
    {U'\u25BC', "v"},  {U'\u25C4', "<"},  {U'\u2588', "#"}, {U'\u2591', "#"},
    {U'\u2592', "#"},  {U'\u2593', "#"},  {U'\u25A0', "#"}};

}  // namespace

char LineDrawingSymbol(char32_t character) {
  for (const Symbol& symbol : kLineDrawing) {
    if (character >= symbol.first && character <= symbol.last) {
      return symbol.letter;
    }
  }
  return '\0';
}

std::string_view AsciiFallback(char32_t character) {
  if (character >= 0x20 && character < 0x7F) {
    return kPrintableAscii.substr(character - 0x20, 1);
  }
  // The table's length sets the upper bound: 224 entries end at U+017F. U+00E9 has index 0x49 =
  // 73, which holds an e.
  if (character >= 0xA0 && character < 0xA0 + kLatin.size()) {
    return kLatin.substr(character - 0xA0, 1);
  }
  // This search must precede the line-drawing one: full blocks and shades have letters there too,
  // and would come out as + and not #.
  for (const Replacement& replacement : kSymbols) {
    if (replacement.character == character) return replacement.text;
  }
  switch (LineDrawingSymbol(character)) {
    case '\0':
      break;
    case 'q':
      return "-";
    case 'x':
      return "|";
    default:
      return "+";
  }
  // A negative width, for a character that has none, also ends in the single question mark.
  switch (CharWidth(character)) {
    case 0:
      return "";
    case 2:
      return "??";
    default:
      return "?";
  }
}

}  // namespace morvane::text
