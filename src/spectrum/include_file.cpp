/*
 * Turns a block of bytes into source text, as DEFB lines for an assembler or an array for C and
 * C++. Both writers refuse empty input first, then derive one identifier from the file's name and
 * use it for the data and, with "_len" added, for the length. The name also goes into a heading
 * comment, where characters that could break out of it are replaced. The bytes follow as
 * hexadecimal, sixteen to a line.
 */
#include "spectrum/include_file.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "text/utf8.hpp"

namespace morvane::spectrum {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::string_view kPrefix = "file_";

// The C and C++ keywords with a "_" inside, which the rule for identifiers
// alone would not keep out.
constexpr std::array<std::string_view, 17> kKeywordsWithUnderscore = {
    "and_eq",        "char16_t",    "char32_t",     "char8_t",
    "co_await",      "co_return",   "co_yield",     "const_cast",
    "dynamic_cast",  "not_eq",      "or_eq",        "reinterpret_cast",
    "static_assert", "static_cast", "thread_local", "wchar_t",
    "xor_eq",
};

// Fixed ranges keep the answer independent of the locale, and every byte of a multi-byte UTF-8
// character fails them, so such a character counts as a separator.
bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The file's name as a comment shows it: valid UTF-8 is kept, anything that
// could end the line (or, in C, the comment) becomes "?".
std::string CommentName(std::string_view name, bool in_c) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    const text::DecodedChar decoded = text::DecodeUtf8(name, i);
    const char32_t c = decoded.character;
    if (c == text::kReplacementCharacter || c < 0x20 || c == 0x7F ||
        (c >= 0x80 && c < 0xA0) || (in_c && (c == '*' || c == '/'))) {
      shown += '?';
    } else {
      shown.append(name.substr(i, decoded.length));
    }
    i += decoded.length;
  }
  return shown;
}

void AppendHex(std::string& out, std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// An array of no elements is not valid C or C++, so empty input is refused before any text is
// built.
void RequireBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw std::invalid_argument("no bytes to include");
}

// "NAME: 6912 bytes", for the comment at the top.
std::string Heading(std::string_view data_name, std::size_t length, bool in_c) {
  return CommentName(data_name, in_c) + ": " + std::to_string(length) +
         (length == 1 ? " byte" : " bytes");
}

}  // namespace

std::string IncludeIdentifier(std::string_view data_name) {
  std::string identifier;
  bool in_run = false;
  for (const char c : data_name) {
    if (IsAsciiAlphanumeric(c)) {
      // The "_" is written only when another letter or digit follows the run, so a trailing run
      // leaves nothing and a leading one is skipped while the identifier is empty.
      if (in_run && !identifier.empty()) identifier += '_';
      identifier += c;
      in_run = false;
    } else {
      in_run = true;
    }
  }
  const bool keyword =
      std::find(kKeywordsWithUnderscore.begin(), kKeywordsWithUnderscore.end(),
                identifier) != kKeywordsWithUnderscore.end();
  // Set before the test below, so that "data", which has no "_", also gets the prefix.
  if (identifier.empty()) identifier = "data";
  if (!IsAsciiLetter(identifier.front()) ||
      identifier.find('_') == std::string::npos || keyword) {
    identifier.insert(0, kPrefix);
  }
  return identifier;
}

std::string AssemblerInclude(std::string_view data_name,
                             std::span<const std::uint8_t> bytes) {
  RequireBytes(bytes);
  const std::string label = IncludeIdentifier(data_name);
  const std::string length = std::to_string(bytes.size());
  std::string text = "; " + Heading(data_name, bytes.size(), false) + "\n" +
                     label + "_len: EQU " + length + "\n" + label + ":\n";
  // A full line takes 70 characters, and this allows 72 for its sixteen bytes.
  text.reserve(text.size() + bytes.size() * 4 + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += i % kBytesPerLine == 0 ? "\tDEFB $" : ",$";
    AppendHex(text, bytes[i]);
    // The second condition ends a short last line: 17 bytes give lines of 16 and 1. When both hold
    // there is still one newline.
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size()) {
      text += '\n';
    }
  }
  return text;
}

std::string CInclude(std::string_view data_name,
                     std::span<const std::uint8_t> bytes) {
  RequireBytes(bytes);
  const std::string identifier = IncludeIdentifier(data_name);
  const std::string length = std::to_string(bytes.size());
  std::string text =
      "#pragma once\n\n/* " + Heading(data_name, bytes.size(), true) +
      " */\nstatic const unsigned char " + identifier + "[] = {\n";
  text.reserve(text.size() + bytes.size() * 6 + 64);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += i % kBytesPerLine == 0 ? "  0x" : " 0x";
    AppendHex(text, bytes[i]);
    // The last byte has its comma too, which a C initialiser allows; DEFB lines put commas only
    // between bytes.
    text += ',';
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size()) {
      text += '\n';
    }
  }
  // An enumerator is a constant expression in C as well as C++, so it can size another array.
  text += "};\nenum { " + identifier + "_len = " + length + " };\n";
  return text;
}

}  // namespace morvane::spectrum
