/*
 * Picks the reader for a picture by its first bytes and builds, from the same format table, the
 * texts that name the formats and their endings. ReadPictureFile asks PictureFormatOf, which walks
 * the list sorted by FormatsBySignature, and hands the whole file to the reader found. The names
 * and masks keep the table's own order instead.
 */
#include "picture/picture_file.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane::picture {
namespace {

// An unused signature place is empty and would match every file, so it is turned down first. The
// size test keeps memcmp inside the file.
bool StartsWith(std::span<const std::uint8_t> file,
                std::string_view signature) {
  return !signature.empty() && file.size() >= signature.size() &&
         std::memcmp(file.data(), signature.data(), signature.size()) == 0;
}

std::size_t LongestSignature(const PictureFormat& format) {
  std::size_t longest = 0;
  for (const std::string_view signature : format.signatures) {
    longest = std::max(longest, signature.size());
  }
  return longest;
}

// The formats in the order their signatures are tried: the longest first.
const std::vector<const PictureFormat*>& FormatsBySignature() {
  // Sorted once, on first use; the pointers lead into the format table itself, not to copies.
  static const std::vector<const PictureFormat*> formats = [] {
    std::vector<const PictureFormat*> sorted;
    for (const PictureFormat& format : PictureFormats()) {
      sorted.push_back(&format);
    }
    // By longest signature the order is PNG (8 bytes), GIF (6), JPEG (3), BMP (2); equal lengths
    // would keep the table's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PictureFormat* x, const PictureFormat* y) {
                       return LongestSignature(*x) > LongestSignature(*y);
                     });
    return sorted;
  }();
  return formats;
}

// "A, B, C or D".
std::string NamesList(const std::vector<const PictureFormat*>& formats) {
  std::string list;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i > 0) list += i + 1 == formats.size() ? " or " : ", ";
    list += formats[i]->name;
  }
  return list;
}

void AddEndings(const PictureFormat& format, std::string& mask) {
  for (const std::string_view ending : format.endings) {
    if (ending.empty()) continue;
    // Testing the mask, not a position, also puts the separator between the endings of successive
    // formats.
    if (!mask.empty()) mask += ';';
    mask += '*';
    mask += ending;
  }
}

}  // namespace

const PictureFormat* PictureFormatOf(std::span<const std::uint8_t> file) {
  for (const PictureFormat* format : FormatsBySignature()) {
    for (const std::string_view signature : format->signatures) {
      if (StartsWith(file, signature)) return format;
    }
  }
  return nullptr;
}

PictureRead ReadPictureFile(std::span<const std::uint8_t> file,
                            WantedSize wanted) {
  if (const PictureFormat* format = PictureFormatOf(file)) {
    return format->read(file, wanted);
  }
  // An empty file matches no signature, so it gets here and has its own reason.
  if (file.empty()) return Refused("empty file");
  // Named as they are tried.
  static const std::string refusal =
      "not a " + NamesList(FormatsBySignature()) + " picture";
  return Refused(refusal);
}

std::string PictureFormatNames() {
  std::vector<const PictureFormat*> formats;
  for (const PictureFormat& format : PictureFormats()) {
    formats.push_back(&format);
  }
  return NamesList(formats);
}

std::string PictureEndingsMask() {
  std::string mask;
  for (const PictureFormat& format : PictureFormats()) {
    AddEndings(format, mask);
  }
  return mask;
}

std::string EndingsMask(const PictureFormat& format) {
  std::string mask;
  AddEndings(format, mask);
  return mask;
}

const PictureFormat* PictureFormatNamed(std::string_view name) {
  for (const PictureFormat& format : PictureFormats()) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

}  // namespace morvane::picture
