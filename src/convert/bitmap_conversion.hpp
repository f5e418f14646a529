#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "convert/writers.hpp"
#include "spectrum/attribute.hpp"
#include "spectrum/attributed_screen.hpp"

namespace morvane::convert {

// Bitmaps into screens: a source of 6206 to 12411 bytes that passes the
// header check becomes its screen, every cell in `attribute`; any other is
// rejected with its number of whole 6206-byte records.
class BitmapToScreen final : public Rule<spectrum::AttributedScreen> {
 public:
  explicit BitmapToScreen(spectrum::Attribute attribute)
      : attribute_(attribute) {}

  SourceReading Reading(const SourceFile& source) const override;
  std::variant<spectrum::AttributedScreen, Rejection> Make(
      const SourceFile& source, std::uint64_t length,
      std::span<const std::uint8_t> bytes) const override;

 private:
  spectrum::Attribute attribute_;
};

}  // namespace morvane::convert
