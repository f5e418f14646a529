#include "selector/marked_queue.hpp"

namespace morvane::selector {
namespace {

// The position of the first marked entry at or after `from`, or none.
std::optional<std::size_t> FindMarked(const DirList& list, std::size_t from) {
  for (std::size_t position = from; position <= list.EntryCount(); ++position) {
    if (list.At(position).marked) return position;
  }
  return std::nullopt;
}

}  // namespace

void HandOutFirstChosenFile(SelectorState& state, std::string& chosen_name) {
  state.queue_position.reset();
  const DirList& list = state.list;
  const std::optional<std::size_t> first =
      state.marked_count == 0 ? std::nullopt : FindMarked(list, 1);
  if (first) {
    state.handed_out_count = 1;
    if (state.marked_count >= 2) state.queue_position = first;
    chosen_name = list.At(*first).name;
    return;
  }
  // No marks (or a count that no mark backs): the entry under the bar.
  if (state.cursor_index < 1 || state.cursor_index > list.EntryCount()) {
    state.marked_count = 0;
    state.handed_out_count = 0;
    chosen_name.clear();
    return;
  }
  state.marked_count = 1;
  state.handed_out_count = 1;
  chosen_name = list.At(state.cursor_index).name;
}

void NextMarkedFile(SelectorState& state, std::string& chosen_name) {
  if (!state.queue_position) {
    chosen_name.clear();
    return;
  }
  const DirList& list = state.list;
  const std::optional<std::size_t> next =
      FindMarked(list, *state.queue_position + 1);
  if (!next) {
    // The marks and the count disagree; stop at the list's end rather than
    // walk past it.
    state.queue_position.reset();
    chosen_name.clear();
    return;
  }
  ++state.handed_out_count;
  state.queue_position = next;
  if (state.handed_out_count >= state.marked_count)
    state.queue_position.reset();
  chosen_name = list.At(*next).name;
}

}  // namespace morvane::selector
