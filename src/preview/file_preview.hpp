#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/dir_search.hpp"
#include "platform/file_peek.hpp"
#include "preview/batch_progress.hpp"
#include "preview/flash_timing.hpp"
#include "preview/preview_pane.hpp"
#include "selector/dir_list.hpp"
#include "selector/list_watcher.hpp"
#include "text/side_display.hpp"
#include "text/text_screen.hpp"

namespace morvane::preview {

// A file's preview as the code that converts it reads it: what it shows,
// and the identity of the regular file that was read, by which the preview
// is kept; none for what could not be read or is no regular file, which is
// looked at again on every visit.
struct FileRead {
  PreviewContent content;
  std::optional<platform::FileIdentity> identity;
};

// What the entries of the list preview as. Files are named relative to the
// current directory, the listed one.
class EntryPreviews {
 public:
  virtual ~EntryPreviews() = default;
  // Reads the file `name` once and says what it shows.
  virtual FileRead OfFile(const std::string& name) = 0;
  // What the directory `name` shows; nothing when that cannot be told
  // quickly.
  virtual PreviewContent OfDirectory(const std::string& name) = 0;
};

// The preview beside the list: brought up to date with the entry under the
// bar when the terminal is about to wait for a key and none is waiting, so
// that the list's own update is always shown first and keys that arrive
// together are answered without it. It shows nothing while the area is too
// small for the smallest picture, and keeps the last preview while the list
// is not shown (during conversions and the quit question). A flashing
// picture swaps its colours while it is shown, and a batch of files shows
// its progress instead while it runs.
class FilePreview : public selector::ListWatcher {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;
  // The batch's progress is drawn again at most this often.
  static constexpr std::chrono::milliseconds kProgressInterval{100};

  // Shows each entry as `entries` read it; `clock` gives the time for FLASH
  // and the batch.
  FilePreview(text::SideDisplay& side, EntryPreviews& entries,
              Clock clock = std::chrono::steady_clock::now);

  void ListShown(const selector::SelectorState& state) override;
  void ListLeft() override;
  void BatchFile(std::size_t done, std::size_t total,
                 const std::string& name) override;

  // Draws the preview of the entry under the bar when it, the directory or
  // the area changed since the last call; a file is read once for each time
  // the bar comes to it, and not at all when it is unchanged since it was
  // last read. A flashing picture is drawn again when its half changes;
  // during a batch, the progress not yet shown is. Returns how many
  // milliseconds from now it has that to do again (the next swap, the
  // progress held back), or -1 when nothing but a key can change what it
  // shows.
  int Refresh();

 private:
  struct Visit {
    platform::FileId directory;
    std::string name;
    std::size_t position = 0;
    int columns = 0;
    int rows = 0;
    text::PreviewGlyphs glyphs = text::PreviewGlyphs::kNone;
    bool operator==(const Visit&) const = default;
  };
  // Files are named relative to the current directory, the listed one, so
  // that any directory the list can enter can be previewed; a name seen in
  // another directory is told apart by its identity.
  struct CachedFile {
    std::string name;
    platform::FileIdentity identity;
    PreviewContent content;
  };

  // A batch that is running, and when its progress was last shown.
  struct Batch {
    TimePoint start;
    std::optional<TimePoint> drawn;
    BatchProgress progress;
    bool pending = false;
  };

  const PreviewContent& PreviewOfFile(const std::string& name);
  // The side screen at the area's size now.
  text::TextScreen& SideScreen(int columns, int rows);
  // Draws what the visit shows, a flashing picture in its first half.
  void DrawShown();
  // Shows the half of its flash the picture is in; each half is drawn once
  // for a visit.
  void ShowFlashHalf();
  // The progress shown when it is due; the milliseconds until it is, or
  // -1 with nothing held back.
  int ShowProgress(TimePoint now);

  text::SideDisplay& side_;
  EntryPreviews& entries_;
  Clock clock_;
  const selector::SelectorState* state_ = nullptr;
  std::optional<Visit> last_visit_;
  std::optional<text::TextScreen> screen_;
  // The same visit in the second half of its flash, drawn when it first
  // comes, so that each swap after only shows one or the other.
  std::optional<text::TextScreen> swapped_screen_;
  // The last few files shown, newest first.
  std::deque<CachedFile> cache_;
  PreviewContent scratch_;
  PreviewContent directory_;
  // What is shown for the visit, and in which half of its flash.
  const PreviewContent* shown_ = nullptr;
  FlashTiming flash_;
  bool flash_swapped_ = false;
  std::optional<Batch> batch_;
};

}  // namespace morvane::preview
