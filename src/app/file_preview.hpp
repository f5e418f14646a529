#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "app/program_driver.hpp"
#include "platform/dir_search.hpp"
#include "platform/file_peek.hpp"
#include "selector/dir_list.hpp"
#include "spectrum/screen_conversion.hpp"
#include "text/preview_pane.hpp"
#include "text/side_display.hpp"
#include "text/text_screen.hpp"

namespace morvane::app {

// The converted screen as a picture, row by row, top line first.
text::DotGrid PictureOfScreen(const spectrum::ScreenImage& screen);

// The preview of a source of `length` bytes beginning with `bytes` (at most
// kLongestAcceptedSource of them), judged and converted by the conversion's
// own code: the converted screen, or the rejection and why.
text::PreviewContent PreviewOfSource(std::uint64_t length,
                                     std::span<const std::uint8_t> bytes);

// The preview of a picture file of `length` bytes, of which `bytes` were
// read, converted by the picture modes' own code with `options`: the screen,
// or why there is none.
text::PreviewContent PreviewOfPicture(std::uint64_t length,
                                      std::span<const std::uint8_t> bytes,
                                      const ConversionOptions& options);

// The preview of what was found at a file's name: the source's preview by
// the conversion `options` ask for, or what keeps it from being read.
// `shown_name` is the name made showable.
text::PreviewContent PreviewOfPeek(const platform::FilePeek& peek,
                                   const std::string& shown_name,
                                   const ConversionOptions& options = {});

// The preview of a directory: how many files the list with `options` would
// show in it (.bmp files, or pictures), when it can be told quickly;
// otherwise nothing.
text::PreviewContent PreviewOfDirectory(const std::string& path,
                                        const ConversionOptions& options = {});

// The preview beside the list: brought up to date with the entry under the
// bar when the terminal is about to wait for a key and none is waiting, so
// that the list's own update is always shown first and keys that arrive
// together are answered without it. It shows nothing while the area is too
// small for the smallest picture, and keeps the last preview while the list
// is not shown (during conversions and the quit question).
class FilePreview : public ListWatcher {
 public:
  // Shows each file as the conversions with `options` take it.
  explicit FilePreview(text::SideDisplay& side,
                       const ConversionOptions& options = {});

  void ListShown(const selector::SelectorState& state) override;
  void ListLeft() override;

  // Draws the preview of the entry under the bar when it, the directory or
  // the area changed since the last call; a file is read once for each time
  // the bar comes to it, and not at all when it is unchanged since it was
  // last read.
  void Refresh();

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
    text::PreviewContent content;
  };

  const text::PreviewContent& PreviewOfFile(const std::string& name);

  text::SideDisplay& side_;
  ConversionOptions options_;
  const selector::SelectorState* state_ = nullptr;
  std::optional<Visit> last_visit_;
  std::optional<text::TextScreen> screen_;
  // The last few files shown, newest first.
  std::deque<CachedFile> cache_;
  text::PreviewContent scratch_;
};

}  // namespace morvane::app
