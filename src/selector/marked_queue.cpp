#include "selector/marked_queue.hpp"

#include <string>

#include "platform/paths.hpp"

namespace morvane::selector {
namespace {

// The chosen file's directory is the current directory at the moment it is
// handed out. The "/" goes in without looking at the directory's end, so in
// the root the path begins "//", which the file system takes as "/".
void DescribeChosenFile(const DirEntry& entry, ChosenFile& chosen) {
  const std::string joined = platform::GetCurrentDirectory() + "/" + entry.name;
  platform::SplitPath(joined, chosen.dir, chosen.name, chosen.ext);
}

void HandOutNothing(ChosenFile& chosen) {
  chosen.dir.clear();
  chosen.name.clear();
  chosen.ext.clear();
}

// The position of the first marked entry at or after `from`, or none.
std::optional<std::size_t> FindMarked(const DirList& list, std::size_t from) {
  for (std::size_t position = from; position <= list.EntryCount(); ++position) {
    if (list.At(position).marked) return position;
  }
  return std::nullopt;
}

}  // namespace

void HandOutFirstChosenFile(SelectorState& state, ChosenFile& chosen) {
  state.queue_position.reset();
  const DirList& list = state.list;
  const std::optional<std::size_t> first =
      state.marked_count == 0 ? std::nullopt : FindMarked(list, 1);
  if (first) {
    state.handed_out_count = 1;
    if (state.marked_count >= 2) state.queue_position = first;
    DescribeChosenFile(list.At(*first), chosen);
    return;
  }
  // No marks (or a count that no mark backs): the entry under the bar.
  if (state.cursor_index < 1 || state.cursor_index > list.EntryCount()) {
    state.marked_count = 0;
    state.handed_out_count = 0;
    HandOutNothing(chosen);
    return;
  }
  state.marked_count = 1;
  state.handed_out_count = 1;
  DescribeChosenFile(list.At(state.cursor_index), chosen);
}

void NextMarkedFile(SelectorState& state, ChosenFile& chosen) {
  if (!state.queue_position) {
    HandOutNothing(chosen);
    return;
  }
  const DirList& list = state.list;
  const std::optional<std::size_t> next =
      FindMarked(list, *state.queue_position + 1);
  if (!next) {
    // The marks and the count disagree; stop at the list's end rather than
    // walk past it.
    state.queue_position.reset();
    HandOutNothing(chosen);
    return;
  }
  ++state.handed_out_count;
  state.queue_position = next;
  if (state.handed_out_count >= state.marked_count)
    state.queue_position.reset();
  DescribeChosenFile(list.At(*next), chosen);
}

}  // namespace morvane::selector
