#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';
// The base that shows a combining mark with nothing to combine with.
inline constexpr char32_t kDottedCircle = U'\u25CC';

// One character read from UTF-8: the code point and how many bytes it took.
struct DecodedChar {
  char32_t character;
  std::size_t length;
};

// Decodes the character that starts at `position` (which must be inside
// `text`). A byte that does not begin a valid sequence (a stray continuation
// byte, a cut-off sequence, an overlong form, a surrogate, anything above
// U+10FFFF) gives U+FFFD with length 1, so each invalid byte becomes one
// replacement character.
DecodedChar DecodeUtf8(std::string_view text, std::size_t position);

// All characters of `text`, decoded as DecodeUtf8 does.
std::u32string DecodeUtf8Text(std::string_view text);

// The longest UTF-8 form of one character.
inline constexpr std::size_t kMaxUtf8Length = 4;

// Writes the UTF-8 form of `character` (a valid scalar value) to `out` and
// returns its length.
std::size_t EncodeUtf8(char32_t character, char (&out)[kMaxUtf8Length]);

// Appends the UTF-8 form of `character` (a valid scalar value) to `out`.
void AppendUtf8(std::string& out, char32_t character);

// How many characters `utf8` holds, each invalid byte counted as one (it
// shows as U+FFFD).
int CharacterCount(std::string_view utf8);

// Printable ASCII: a byte that is its own glyph, one cell wide.
constexpr bool IsPrintableAscii(char byte) {
  return byte >= ' ' && byte <= '~';
}

// How many bytes at the start of `text` are printable ASCII.
constexpr std::size_t PrintableAsciiLength(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && IsPrintableAscii(text[length])) ++length;
  return length;
}

// Characters whose width every table agrees on, answered without a look-up:
// printable ASCII, Latin-1 and the Latin extensions, box drawing and block
// elements, which are nearly all a screen shows.
constexpr bool HasPlainWidth(char32_t character) {
  return (character >= 0x20 && character < 0x7F) ||
         (character >= 0xA0 && character <= 0x2FF) ||
         (character >= 0x2500 && character <= 0x259F);
}

// CharWidth for characters without a plain width.
int LookUpCharWidth(char32_t character);

// Screen cells a character takes: 0 for combining marks and other
// zero-width characters, 2 for wide (East Asian, emoji) characters, 1
// otherwise, and -1 for characters that have no width (control characters,
// the bidirectional formatting characters, unassigned code points). The widths
// are glibc's for the C.UTF-8 locale, whatever locale the process runs in,
// which is what terminals use; where that locale is missing a built-in table of
// the same main ranges is used.
inline int CharWidth(char32_t character) {
  return HasPlainWidth(character) ? 1 : LookUpCharWidth(character);
}

// The built-in table CharWidth falls back on: the main zero-width and wide
// ranges, and -1 for control characters, bidirectional formatting
// characters and surrogates.
int BuiltInCharWidth(char32_t character);

// The width of the first character of `utf8`'s glyph, for cells.
int GlyphWidth(std::string_view utf8);

}  // namespace morvane::text
