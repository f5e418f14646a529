/*
 * Hands out the chosen files one per call, in list order. HandOutFirstChosenFile starts the walk
 * and must come first; NextMarkedFile carries it on from state.queue_position. Both keep
 * handed_out_count, and once it reaches the number of marks the position is dropped, so the
 * following call ends without a search.
 */
#include "selector/marked_queue.hpp"

#include <algorithm>
#include <string>

namespace morvane::selector {
namespace {

// Holds the position only while marked files follow the one handed out.
void KeepPositionWhileMoreFollow(SelectorState& state, std::size_t position) {
  if (state.handed_out_count < state.list.MarkedCount()) {
    state.queue_position = position;
  } else {
    state.queue_position.reset();
  }
}

}  // namespace

std::size_t HandOutFirstChosenFile(SelectorState& state,
                                   std::string& chosen_name) {
  // A position left by an unfinished earlier choice would let NextMarkedFile go on with marked
  // files after this choice.
  state.queue_position.reset();
  const DirList& list = state.list;
  const std::optional<std::size_t> first =
      list.MarkedCount() == 0 ? std::nullopt : list.FindMarked(1);
  if (first) {
    state.handed_out_count = 1;
    KeepPositionWhileMoreFollow(state, *first);
    chosen_name = list.At(*first).name;
    return ChosenCount(state);
  }
  if (state.cursor_index < 1 || state.cursor_index > list.EntryCount()) {
    state.handed_out_count = 0;
    chosen_name.clear();
    return 0;
  }
  state.handed_out_count = 1;
  chosen_name = list.At(state.cursor_index).name;
  return ChosenCount(state);
}

std::size_t ChosenCount(const SelectorState& state) {
  if (state.handed_out_count == 0) return 0;
  // With no marks the count is 0 although the file under the bar was handed out, hence at least 1.
  return std::max<std::size_t>(state.list.MarkedCount(), 1);
}

bool NextMarkedFile(SelectorState& state, std::string& chosen_name) {
  const std::optional<std::size_t> next =
      state.queue_position ? state.list.FindMarked(*state.queue_position + 1)
                           : std::nullopt;
  if (!next) {
    // Nothing left; the walk also ends at the list's end should the marks
    // have changed since the choice.
    state.queue_position.reset();
    chosen_name.clear();
    return false;
  }
  // The count must rise before the comparison: of three marked files, the third makes it 3 and
  // releases the position.
  ++state.handed_out_count;
  KeepPositionWhileMoreFollow(state, *next);
  chosen_name = state.list.At(*next).name;
  return true;
}

}  // namespace morvane::selector
