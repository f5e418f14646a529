/*
 * Builds caption text from attribute bytes and a file's length. ColourKeyOf tallies the bytes and
 * spells them out through AttributeWords when few differ, while ScreenFileFormOf extends the
 * length with what FlashingCells counts. Nothing is kept between calls, so they may come in any
 * order.
 */
#include "spectrum/colour_words.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "text/display_text.hpp"

namespace morvane::spectrum {

std::string AttributeWords(Attribute attribute) {
  std::string words = "INK " + std::to_string(attribute.ink()) + " PAPER " +
                      std::to_string(attribute.paper()) + " BRIGHT " +
                      (attribute.bright() ? "1" : "0");
  if (attribute.flash()) words += " FLASH 1";
  return words;
}

ColourKey ColourKeyOf(std::span<const std::uint8_t> attributes) {
  std::array<std::size_t, 256> cells{};
  std::vector<std::uint8_t> used;
  for (const std::uint8_t byte : attributes) {
    // The count is tested before it is raised, so a byte joins `used` only when first met: 7, 56,
    // 7 gives 7 and 56, with counts 2 and 1.
    if (cells[byte]++ == 0) used.push_back(byte);
  }
  // The most used first; as many, the first seen first.
  std::stable_sort(
      used.begin(), used.end(),
      [&](std::uint8_t a, std::uint8_t b) { return cells[a] > cells[b]; });
  ColourKey key;
  key.short_key = text::Plural(used.size(), "attribute", "attributes");
  // Empty input passes this test too and leaves `key` empty, with only `short_key` filled.
  if (used.size() > kNamedAttributes) {
    key.key = key.short_key;
    return key;
  }
  for (const std::uint8_t byte : used) {
    if (!key.key.empty()) key.key += ", ";
    key.key += AttributeWords(Attribute(byte));
  }
  return key;
}

std::size_t FlashingCells(std::span<const std::uint8_t> attributes) {
  return static_cast<std::size_t>(
      std::count_if(attributes.begin(), attributes.end(),
                    [](std::uint8_t byte) { return Attribute(byte).flash(); }));
}

ScreenFileForm ScreenFileFormOf(const ScreenFileParts& parts,
                                std::size_t length) {
  ScreenFileForm form;
  form.short_form = std::to_string(length) + " bytes";
  form.form = form.short_form;
  if (parts.attributes.empty()) form.form += ", no attributes";
  if (parts.plus3_header) form.form += ", +3 disk header";
  // An empty attribute span counts as zero flashing cells, so this part is then left out.
  if (const std::size_t flashing = FlashingCells(parts.attributes);
      flashing > 0) {
    form.form += ", " + text::Plural(flashing, "cell", "cells") +
                 (flashing == 1 ? " flashes" : " flash");
  }
  return form;
}

}  // namespace morvane::spectrum
