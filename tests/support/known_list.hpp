#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir_search.hpp"
#include "selector/dir_list.hpp"

namespace morvane::selector {

// An entry of a list that tests and benchmarks make without a directory:
// its size and time are `facts` when given, else examined in the list's
// directory when first shown.
struct KnownEntry {
  std::string name;
  bool directory = false;
  std::optional<platform::EntryFacts> facts;
};

// The list a directory read of `entries` would give, built as the program
// builds it: the directories first, each group in the order given.
inline DirList KnownList(const std::vector<KnownEntry>& entries,
                         platform::ListedDirectory directory = {}) {
  platform::ListedEntries listed;
  for (const KnownEntry& entry : entries) {
    listed.Add(entry.name, entry.directory, entry.facts);
  }
  return DirList(std::move(listed), std::move(directory));
}

}  // namespace morvane::selector
