#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "spectrum/attribute.hpp"
#include "spectrum/screen_picture.hpp"

// A screen's colours and form in words, for the preview's caption and key.
namespace morvane::spectrum {

// An attribute as BASIC sets it: "INK 0 PAPER 7 BRIGHT 0", and " FLASH 1"
// after that for a flashing one.
std::string AttributeWords(Attribute attribute);

// The key to a screen's colours, from its 768 attribute bytes: the
// attributes named, the most used first, when there are at most
// kNamedAttributes of them, otherwise their number ("14 attributes"); and
// their number alone for a narrow area.
inline constexpr std::size_t kNamedAttributes = 3;
struct ColourKey {
  std::string key;
  std::string short_key;
};
ColourKey ColourKeyOf(std::span<const std::uint8_t> attributes);

// The number of cells whose attribute has FLASH set.
std::size_t FlashingCells(std::span<const std::uint8_t> attributes);

// A screen file's form: "6912 bytes", "6144 bytes, no attributes", "7040
// bytes, +3 disk header", with ", 12 cells flash" where any do; and the
// length alone for a narrow area.
struct ScreenFileForm {
  std::string form;
  std::string short_form;
};
ScreenFileForm ScreenFileFormOf(const ScreenFileParts& parts,
                                std::size_t length);

}  // namespace morvane::spectrum
