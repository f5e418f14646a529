#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <string>

#include "app/batch_watch.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::app {

// `morvane --to-png FILE...`: each FILE into its picture, with the lines
// "File : FILE", "Saving : FILE.png" and "Succesfully completed." on `out`
// (nothing when `quiet`), each problem as one "morvane: PATH: MESSAGE" line
// on `err`, and the other files go on; a .zx0 FILE is read in
// `zx0_version`, `jobs` of them at once. Returns 0 when every FILE was
// converted, 1 otherwise.
int RunToPng(std::span<const std::string> files, std::ostream& out,
             std::ostream& err, bool quiet = false,
             spectrum::Zx0Version zx0_version = spectrum::Zx0Version::kV2,
             std::span<BatchWatch* const> watches = {}, std::size_t jobs = 1);

}  // namespace morvane::app
