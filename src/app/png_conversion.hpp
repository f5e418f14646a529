#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/conversion_pipeline.hpp"

namespace morvane::app {

// The message for a file that is not a screen file.
inline constexpr std::string_view kNotAScreenFile =
    "not a screen file (6144 or 6912 bytes)";

// Screen files into pictures: a screen file (6144 or 6912 bytes, or 7040
// with a +3 disk header) becomes FILE.png beside it, the whole name with
// ".png" appended, so that LOGO.scr.png never replaces the LOGO.png the
// artwork came from. Only a file of a screen file's length is read.
class ScreenToPicture final : public SourceRule {
 public:
  std::vector<Output> Outputs(const ChosenFile& source) const override;
  SourceReading Reading(const ChosenFile& source) const override;
  std::optional<Rejection> Make(const ChosenFile& source, std::uint64_t length,
                                std::span<const std::uint8_t> bytes,
                                std::span<Output> outputs) const override;
  bool TellsConverting() const override { return false; }
};

// `morvane --to-png FILE...`: each FILE into its picture, with the lines
// "File : FILE", "Saving : FILE.png" and "Succesfully completed." on `out`
// (nothing when `quiet`), each problem as one "morvane: PATH: MESSAGE" line
// on `err`, and the other files go on. Returns 0 when every FILE was
// converted, 1 otherwise.
int RunToPng(std::span<const std::string> files, std::ostream& out,
             std::ostream& err, bool quiet = false);

}  // namespace morvane::app
