#include "selector/dir_list.hpp"

#include <algorithm>
#include <utility>

#include "selector/column_format.hpp"

namespace morvane::selector {
namespace {

template <std::size_t N>
void CopyText(const std::string& text, std::array<char, N>& field) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

template <std::size_t N>
std::string_view View(const std::array<char, N>& field) {
  return {field.data(), N};
}

}  // namespace

DirEntry::DirEntry(std::string entry_name, bool directory)
    : name(std::move(entry_name)), directory_(directory) {}

DirEntry::DirEntry(std::string entry_name, bool directory,
                   platform::EntryFacts facts)
    : name(std::move(entry_name)), columns_(facts), directory_(directory) {}

DirList::DirList(std::vector<DirEntry> entries,
                 platform::ListedDirectory directory)
    : entries_(std::move(entries)),
      directory_(std::move(directory)),
      built_(true) {
  for (const DirEntry& entry : entries_) {
    if (entry.marked_) ++marked_count_;
  }
}

EntryColumns DirList::Columns(std::size_t position) const {
  const DirEntry& entry = At(position);
  if (std::holds_alternative<std::monostate>(entry.columns_)) {
    // A file that vanished since the listing keeps its row, with nothing
    // to show in its columns.
    if (const auto facts = directory_.Examine(entry.name)) {
      entry.columns_ = *facts;
    } else {
      DirEntry::Texts blank;
      blank.size.fill(' ');
      blank.date.fill(' ');
      blank.time.fill(' ');
      entry.columns_ = blank;
    }
  }
  if (const auto* facts = std::get_if<platform::EntryFacts>(&entry.columns_)) {
    DirEntry::Texts texts;
    CopyText(FormatSize(facts->size), texts.size);
    CopyText(FormatDate(facts->time), texts.date);
    CopyText(FormatTime(facts->time), texts.time);
    entry.columns_ = texts;
  }
  const auto& texts = std::get<DirEntry::Texts>(entry.columns_);
  std::string_view size_or_type = View(texts.size);
  if (entry.directory_) {
    size_or_type = entry.name == ".." ? kUpDirLabel : kSubDirLabel;
  }
  return {size_or_type, View(texts.date), View(texts.time)};
}

void DirList::ToggleMark(std::size_t position) {
  if (position < 1 || position > entries_.size()) return;
  DirEntry& entry = entries_[position - 1];
  if (entry.directory_) return;
  entry.marked_ = !entry.marked_;
  if (entry.marked_) {
    ++marked_count_;
  } else {
    --marked_count_;
  }
}

void DirList::ClearMarks() {
  for (DirEntry& entry : entries_) entry.marked_ = false;
  marked_count_ = 0;
}

void DirList::MarkAllFiles() {
  marked_count_ = 0;
  for (DirEntry& entry : entries_) {
    entry.marked_ = !entry.directory_;
    if (entry.marked_) ++marked_count_;
  }
}

void DirList::InvertMarks() {
  marked_count_ = 0;
  for (DirEntry& entry : entries_) {
    entry.marked_ = !entry.directory_ && !entry.marked_;
    if (entry.marked_) ++marked_count_;
  }
}

std::optional<std::size_t> DirList::FindMarked(std::size_t from) const {
  for (std::size_t position = std::max<std::size_t>(from, 1);
       position <= entries_.size(); ++position) {
    if (entries_[position - 1].marked_) return position;
  }
  return std::nullopt;
}

}  // namespace morvane::selector
