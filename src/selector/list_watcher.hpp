#pragma once

#include <cstddef>
#include <string>

#include "selector/dir_list.hpp"

namespace morvane::selector {

// Told when the file list starts and stops taking keys, so that what
// belongs to the list alone (the preview beside it) is worked out only while
// it is shown.
class ListWatcher {
 public:
  virtual ~ListWatcher() = default;
  virtual void ListShown(const SelectorState& state) = 0;
  virtual void ListLeft() = 0;
  // Between ListLeft and the next ListShown, before each file of a batch of
  // more than one: `done` of `total` are finished, `name` comes next.
  virtual void BatchFile(std::size_t /*done*/, std::size_t /*total*/,
                         const std::string& /*name*/) {}
};

}  // namespace morvane::selector
