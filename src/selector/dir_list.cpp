/*
 * Keeps a directory listing as the entries in the order read, with a display order laid over them.
 * A 1-based position goes through order_ to an index in entries_; marks_ runs parallel to order_,
 * and marked_count_ must change together with it. Columns and At expect a valid position, while
 * ToggleMark checks its own.
 */
#include "selector/dir_list.hpp"

#include <algorithm>
#include <utility>

#include "selector/column_format.hpp"

namespace morvane::selector {
namespace {

template <std::size_t N>
void CopyText(const std::string& text, std::array<char, N>& field) {
  // Filling first pads a short text with blanks; a text longer than N is cut, so the column keeps
  // its width.
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

template <std::size_t N>
std::string_view View(const std::array<char, N>& field) {
  return {field.data(), N};
}

}  // namespace

DirList::DirList(platform::ListedEntries entries,
                 platform::ListedDirectory directory)
    : entries_(std::move(entries)),
      directory_(std::move(directory)),
      built_(true) {
  // The parameter has been moved from, so the body must use the member entries_.
  order_.reserve(entries_.size());
  // Two passes keep the order read within each group: a file, a directory and a file at 0, 1 and 2
  // give the order 1, 0, 2.
  for (const bool directories : {true, false}) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_.IsDirectory(i) == directories) {
        order_.push_back(static_cast<std::uint32_t>(i));
      }
    }
  }
  marks_.assign(order_.size(), 0);
}

EntryColumns DirList::Columns(std::size_t position) const {
  const std::uint32_t index = order_[position - 1];
  // A row already worked out is left as it is. Elements of an unordered_map stay in place when it
  // grows, so views handed out earlier remain valid.
  const auto [kept, fresh] = texts_.try_emplace(position);
  Texts& texts = kept->second;
  if (fresh) {
    const platform::ListedEntry entry = entries_[index];
    std::optional<platform::EntryFacts> facts = entry.facts;
    if (!facts) facts = directory_.Examine(std::string(entry.name));
    if (facts) {
      CopyText(FormatSize(facts->size), texts.size);
      CopyText(FormatDate(facts->time), texts.date);
      CopyText(FormatTime(facts->time), texts.time);
    } else {
      // A file that vanished since the listing keeps its row, with nothing
      // to show in its columns.
      texts.size.fill(' ');
      texts.date.fill(' ');
      texts.time.fill(' ');
    }
  }
  std::string_view size_or_type = View(texts.size);
  // The label replaces only the size; a directory still shows its date and time.
  if (entries_.IsDirectory(index)) {
    size_or_type = entries_.Name(index) == ".." ? kUpDirLabel : kSubDirLabel;
  }
  return {size_or_type, View(texts.date), View(texts.time)};
}

void DirList::ToggleMark(std::size_t position) {
  if (position < 1 || position > order_.size()) return;
  if (IsDirectoryAt(position)) return;
  std::uint8_t& mark = marks_[position - 1];
  mark = mark != 0 ? 0 : 1;
  if (mark != 0) {
    ++marked_count_;
  } else {
    --marked_count_;
  }
}

void DirList::ClearMarks() {
  std::fill(marks_.begin(), marks_.end(), 0);
  marked_count_ = 0;
}

void DirList::MarkAllFiles() {
  marked_count_ = 0;
  for (std::size_t position = 1; position <= order_.size(); ++position) {
    const bool file = !IsDirectoryAt(position);
    marks_[position - 1] = file ? 1 : 0;
    if (file) ++marked_count_;
  }
}

void DirList::InvertMarks() {
  marked_count_ = 0;
  for (std::size_t position = 1; position <= order_.size(); ++position) {
    std::uint8_t& mark = marks_[position - 1];
    // Directories come out unmarked whatever their byte held, and the count is rebuilt from zero.
    mark = !IsDirectoryAt(position) && mark == 0 ? 1 : 0;
    if (mark != 0) ++marked_count_;
  }
}

std::optional<std::size_t> DirList::FindMarked(std::size_t from) const {
  // A `from` of 0 starts at 1, and one past the end finds nothing, so a search may continue from
  // the last position plus one.
  for (std::size_t position = std::max<std::size_t>(from, 1);
       position <= order_.size(); ++position) {
    if (marks_[position - 1] != 0) return position;
  }
  return std::nullopt;
}

}  // namespace morvane::selector
