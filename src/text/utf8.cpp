#include "text/utf8.hpp"

#include <locale.h>
#include <wchar.h>

#include <cstdint>

namespace morvane::text {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The marks, embeddings, overrides and isolates of the bidirectional
// algorithm. A terminal that reorders right-to-left text obeys them across
// the whole row, so a name holding U+202E could reverse the text after it
// and the column lines with it; they are given no width, so that they are
// shown as U+FFFD like other characters that must not act.
bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

int BuiltInCharWidth(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kZeroWidth[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489},  {0x0591, 0x05BD}, {0x0610, 0x061A},
      {0x064B, 0x065F}, {0x0E31, 0x0E31},  {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},  {0x200B, 0x200F}, {0x202A, 0x202E},
      {0x2060, 0x2064}, {0x20D0, 0x20FF},  {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
      {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF}};
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},
      {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
      {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},
      {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
      {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
      {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
      {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},
      {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
      {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
      {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
      {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},
      {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
      {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
      {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF},
      {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
      {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
      {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
      {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD}};
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return -1;
  if (c >= 0xD800 && c <= 0xDFFF) return -1;
  if (c > 0x10FFFF || IsBidiControl(c)) return -1;
  for (const Range& range : kZeroWidth) {
    if (c >= range.first && c <= range.last) return 0;
  }
  for (const Range& range : kWide) {
    if (c >= range.first && c <= range.last) return 2;
  }
  return 1;
}

namespace {

// The C.UTF-8 locale, opened once and kept for the life of the process (it
// is read-only data); null when the system does not have it.
locale_t WidthLocale() {
  static const locale_t locale = [] {
    locale_t opened = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (opened == locale_t{}) {
      opened = newlocale(LC_CTYPE_MASK, "C.utf8", locale_t{});
    }
    return opened;
  }();
  return locale;
}

}  // namespace

DecodedChar DecodeUtf8(std::string_view text, std::size_t position) {
  const auto byte = [&](std::size_t i) -> unsigned char {
    return static_cast<unsigned char>(text[position + i]);
  };
  const std::size_t available = text.size() - position;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};

  std::size_t length;
  char32_t value;
  // The allowed range of the second byte rules out overlong forms,
  // surrogates and values above U+10FFFF in one place.
  unsigned char second_min = 0x80, second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    return {kReplacementCharacter, 1};
  }
  if (available < length) return {kReplacementCharacter, 1};
  if (byte(1) < second_min || byte(1) > second_max) {
    return {kReplacementCharacter, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return {kReplacementCharacter, 1};
    value = (value << 6) | (byte(i) & 0x3F);
  }
  return {value, length};
}

std::u32string DecodeUtf8Text(std::string_view text) {
  std::u32string characters;
  for (std::size_t position = 0; position < text.size();) {
    const DecodedChar decoded = DecodeUtf8(text, position);
    characters += decoded.character;
    position += decoded.length;
  }
  return characters;
}

std::size_t EncodeUtf8(char32_t c, char (&out)[kMaxUtf8Length]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[kMaxUtf8Length];
  out.append(bytes, EncodeUtf8(c, bytes));
}

int LookUpCharWidth(char32_t c) {
  if (HasPlainWidth(c)) return 1;
  if (IsBidiControl(c)) return -1;
  const locale_t locale = WidthLocale();
  if (locale == locale_t{}) return BuiltInCharWidth(c);
  // wcwidth reads the thread's locale; switch to C.UTF-8 for this one call
  // and back, so the process locale never changes a width.
  const locale_t previous = uselocale(locale);
  const int width = wcwidth(static_cast<wchar_t>(c));
  uselocale(previous);
  return width;
}

int GlyphWidth(std::string_view utf8) {
  if (utf8.empty()) return 0;
  return CharWidth(DecodeUtf8(utf8, 0).character);
}

int CharacterCount(std::string_view utf8) {
  int count = 0;
  for (std::size_t i = 0; i < utf8.size(); i += DecodeUtf8(utf8, i).length) {
    ++count;
  }
  return count;
}

}  // namespace morvane::text
