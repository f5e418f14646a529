#include "preview/file_preview.hpp"

#include <algorithm>

#include "preview/screen_preview.hpp"
#include "spectrum/screen_geometry.hpp"
#include "text/display_text.hpp"

namespace morvane::preview {
namespace {

constexpr std::size_t kCachedFiles = 8;

}  // namespace

FilePreview::FilePreview(text::SideDisplay& side, EntryPreviews& entries,
                         Clock clock)
    : side_(side), entries_(entries), clock_(std::move(clock)) {
  side_.SetPicturePalette(SpectrumPicturePalette());
}

void FilePreview::ListShown(const selector::SelectorState& state) {
  state_ = &state;
  // The list was read afresh: every entry is a new visit, and a batch is
  // over.
  last_visit_.reset();
  batch_.reset();
}

void FilePreview::ListLeft() {
  state_ = nullptr;
  flash_.Stop();
}

void FilePreview::BatchFile(std::size_t done, std::size_t total,
                            const std::string& name) {
  const TimePoint now = clock_();
  if (!batch_) {
    batch_ = Batch{};
    batch_->start = now;
  }
  batch_->progress.done = done;
  batch_->progress.total = total;
  batch_->progress.current = text::ShowableText(name);
  batch_->pending = true;
  ShowProgress(now);
}

int FilePreview::ShowProgress(TimePoint now) {
  if (!batch_ || !batch_->pending) return -1;
  if (batch_->drawn && now - *batch_->drawn < kProgressInterval) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                kProgressInterval - (now - *batch_->drawn))
                                .count());
  }
  const int columns = side_.SideColumns();
  const int rows = side_.SideRows();
  // Only where the preview would be shown; the message window tells the
  // rest.
  if (ChoosePreviewScale(spectrum::kScreenWidth, spectrum::kScreenHeight,
                         columns, rows) == PreviewScale::kNone) {
    return -1;
  }
  batch_->progress.elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(now -
                                                            batch_->start);
  text::TextScreen& screen = SideScreen(columns, rows);
  DrawBatchProgress(screen, batch_->progress,
                    side_.SideGlyphs() != text::PreviewGlyphs::kNone);
  side_.PresentSide(screen);
  batch_->drawn = now;
  batch_->pending = false;
  return -1;
}

text::TextScreen& FilePreview::SideScreen(int columns, int rows) {
  if (!screen_ || screen_->Columns() != columns || screen_->Rows() != rows) {
    screen_.emplace(columns, rows);
  }
  return *screen_;
}

const PreviewContent& FilePreview::PreviewOfFile(const std::string& name) {
  const auto cached =
      std::find_if(cache_.begin(), cache_.end(),
                   [&](const CachedFile& file) { return file.name == name; });
  if (cached != cache_.end()) {
    const std::optional<platform::FileIdentity> identity =
        platform::ExamineFile(name);
    if (identity && *identity == cached->identity) {
      std::rotate(cache_.begin(), cached, cached + 1);
      return cache_.front().content;
    }
    cache_.erase(cached);
  }
  FileRead read = entries_.OfFile(name);
  if (!read.identity) {
    // What is not a readable file is looked at again on every visit.
    scratch_ = std::move(read.content);
    return scratch_;
  }
  cache_.push_front({name, *read.identity, std::move(read.content)});
  if (cache_.size() > kCachedFiles) cache_.pop_back();
  return cache_.front().content;
}

void FilePreview::DrawShown() {
  swapped_screen_.reset();
  DrawPreview(*screen_, *shown_,
              PictureLook{last_visit_->glyphs, side_.SideColours(), false});
  side_.PresentSide(*screen_);
}

void FilePreview::ShowFlashHalf() {
  const text::TextScreen* screen = &*screen_;
  if (flash_swapped_) {
    if (!swapped_screen_) {
      swapped_screen_.emplace(screen_->Columns(), screen_->Rows());
      DrawPreview(*swapped_screen_, *shown_,
                  PictureLook{last_visit_->glyphs, side_.SideColours(), true});
    }
    screen = &*swapped_screen_;
  }
  side_.PresentSide(*screen);
}

int FilePreview::Refresh() {
  const TimePoint now = clock_();
  if (state_ == nullptr) return ShowProgress(now);
  Visit visit;
  visit.columns = side_.SideColumns();
  visit.rows = side_.SideRows();
  if (ChoosePreviewScale(spectrum::kScreenWidth, spectrum::kScreenHeight,
                         visit.columns, visit.rows) == PreviewScale::kNone) {
    // Too small to show anything; a larger area later is drawn afresh.
    last_visit_.reset();
    flash_.Stop();
    return -1;
  }
  visit.glyphs = side_.SideGlyphs();
  const selector::DirList& list = state_->list;
  const bool has_entry =
      state_->cursor_index >= 1 && state_->cursor_index <= list.EntryCount();
  // The list can enter a directory without being left, and ".." is the
  // first entry of every one, so the directory is part of a visit. It is
  // told by the list's own, not by its path: finding a path deeper than
  // 4,096 bytes takes thousands of system calls, and fails where a
  // directory above cannot be read.
  visit.directory = list.Directory().Id();
  visit.position = state_->cursor_index;
  if (has_entry) visit.name = list.At(state_->cursor_index).name;
  if (last_visit_ == visit) {
    // The same picture, drawn again only when its flash changes half.
    if (!flash_.Running()) return -1;
    if (const bool swapped = flash_.Swapped(now); swapped != flash_swapped_) {
      flash_swapped_ = swapped;
      ShowFlashHalf();
    }
    return flash_.MillisecondsToNextSwap(now);
  }
  last_visit_ = visit;

  SideScreen(visit.columns, visit.rows);
  static const PreviewContent kNothing;
  shown_ = &kNothing;
  if (has_entry) {
    if (list.At(state_->cursor_index).IsDirectory()) {
      directory_ = entries_.OfDirectory(visit.name);
      shown_ = &directory_;
    } else {
      shown_ = &PreviewOfFile(visit.name);
    }
  }
  // A flashing picture comes into view in its first half.
  flash_swapped_ = false;
  if (side_.SideColours() && Flashes(*shown_)) {
    flash_.Start(now);
  } else {
    flash_.Stop();
  }
  DrawShown();
  return flash_.MillisecondsToNextSwap(now);
}

}  // namespace morvane::preview
