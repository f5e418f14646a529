#pragma once

// A strict UTF-8 decoder for the fuzzers' checks, written apart from the
// decoder under test so that the checks do not lean on it. It is left without
// coverage instrumentation: it is no part of what is explored.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace morvane::text {

// Calls visit(character) for each character of `text`; false, after the
// characters before it, at anything but a well-formed shortest form of a
// scalar value.
template <typename Visit>
[[clang::no_sanitize("coverage")]] bool StrictDecode(std::string_view text,
                                                     Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = lead;
    char32_t smallest = 0;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
      } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
      } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
      } else {
        return false;
      }
      if (text.size() - i < length) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        value = value << 6 | (next & 0x3F);
      }
      if (value < smallest || value > 0x10FFFF ||
          (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
      }
    }
    visit(value);
    i += length;
  }
  return true;
}

// The characters of `text`, or nullopt when it is not well-formed UTF-8.
inline std::optional<std::vector<char32_t>> StrictDecode(
    std::string_view text) {
  std::vector<char32_t> characters;
  if (!StrictDecode(text, [&](char32_t c) { characters.push_back(c); })) {
    return std::nullopt;
  }
  return characters;
}

// C0, DEL and C1 control characters.
constexpr bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace morvane::text
