#include "text/display_text.hpp"

#include <algorithm>

#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace morvane::text {

std::string ShowableText(std::string_view bytes) {
  // Most names are plain ASCII, shown as they are with nothing to decode.
  const std::size_t plain = PrintableAsciiLength(bytes);
  std::string text(bytes.substr(0, plain));
  if (plain == bytes.size()) return text;
  text.reserve(bytes.size());
  bool at_start = plain == 0;
  for (std::size_t position = plain; position < bytes.size();) {
    const DecodedChar decoded = DecodeUtf8(bytes, position);
    position += decoded.length;
    char32_t character = ControlGlyph(decoded.character);
    const int width = CharWidth(character);
    // A character without a width (unassigned, for one) could take any
    // number of cells on a terminal; the replacement character takes one.
    if (width < 0) character = kReplacementCharacter;
    if (width == 0 && at_start) AppendUtf8(text, kDottedCircle);
    AppendUtf8(text, character);
    at_start = false;
  }
  return text;
}

int CellWidth(std::string_view showable_utf8) {
  int cells = 0;
  bool at_start = true;
  for (std::size_t position = 0; position < showable_utf8.size();) {
    const DecodedChar decoded = DecodeUtf8(showable_utf8, position);
    position += decoded.length;
    const int width = CharWidth(ControlGlyph(decoded.character));
    // As on the console: a character without a width shows as U+FFFD, and a
    // mark with nothing before it takes a cell of its own.
    cells += width < 0 ? 1 : (width == 0 && at_start ? 1 : width);
    at_start = false;
  }
  return cells;
}

std::string FitToCells(std::string_view showable_utf8, int cells) {
  const std::size_t plain =
      std::min(PrintableAsciiLength(showable_utf8),
               static_cast<std::size_t>(std::max(cells, 0)));
  std::string text(showable_utf8.substr(0, plain));
  text.reserve(static_cast<std::size_t>(std::max(cells, 0)));
  int used = static_cast<int>(plain);
  for (std::size_t position = plain; position < showable_utf8.size();) {
    const DecodedChar decoded = DecodeUtf8(showable_utf8, position);
    int width = CharWidth(ControlGlyph(decoded.character));
    if (width < 0) width = 1;
    if (used + width > cells) break;
    text.append(showable_utf8.substr(position, decoded.length));
    used += width;
    position += decoded.length;
  }
  if (used < cells) text.append(static_cast<std::size_t>(cells - used), ' ');
  return text;
}

std::string GroupedNumber(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Plural(std::uint64_t count, std::string_view one,
                   std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace morvane::text
