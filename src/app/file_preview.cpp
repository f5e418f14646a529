#include "app/file_preview.hpp"

#include <algorithm>

#include "app/file_conversion.hpp"
#include "app/picture_conversion.hpp"
#include "app/png_conversion.hpp"
#include "spectrum/colour_words.hpp"
#include "spectrum/screen_conversion.hpp"
#include "spectrum/screen_picture.hpp"
#include "spectrum/source_form.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

constexpr std::size_t kCachedFiles = 8;
// A directory with more entries than this is not counted: reading it could
// keep the list waiting.
constexpr std::size_t kMostEntriesCounted = 4096;

using spectrum::ConvertScreen;
using spectrum::kLongestAcceptedSource;
using spectrum::PrepareSource;
using spectrum::ScreenImage;
using spectrum::SourceCheck;
using spectrum::SourceImage;
using text::Plural;

bool SizeCanBeAccepted(std::uint64_t size) {
  return spectrum::SourceRecordCount(size) == 1;
}

bool IsScreenFileSize(std::uint64_t size) {
  return spectrum::IsScreenFileLength(static_cast<std::int64_t>(size));
}

// A screen's colours and their key, for its 768 attribute bytes; none for
// a screen of the plain black on white alone, which keeps its plain look,
// and its key too unless `key_when_plain` (a screen file, whose attributes
// the user looks at).
void GiveColours(preview::PreviewContent& content,
                 std::span<const std::uint8_t> attributes,
                 bool key_when_plain) {
  const bool plain = std::all_of(
      attributes.begin(), attributes.end(),
      [](std::uint8_t byte) { return byte == spectrum::kPlainAttribute; });
  if (plain && !key_when_plain) return;
  const spectrum::ColourKey key = spectrum::ColourKeyOf(attributes);
  content.key = key.key;
  content.short_key = key.short_key;
  if (!plain) content.colours.assign(attributes.begin(), attributes.end());
}

preview::PreviewContent TextPreview(std::vector<preview::PreviewLine> lines) {
  preview::PreviewContent content;
  content.lines = std::move(lines);
  return content;
}

}  // namespace

preview::DotGrid PictureOfScreen(const spectrum::ScreenImage& screen) {
  return preview::DotGrid(spectrum::kScreenWidth, spectrum::kScreenHeight,
                          spectrum::LinesOfDisplayFile(screen));
}

preview::PreviewContent PreviewOfSource(std::uint64_t length,
                                        std::span<const std::uint8_t> bytes,
                                        const ConversionOptions& options) {
  SourceImage source;
  const SourceCheck check = PrepareSource(length, bytes, source);
  if (!check.Accepted()) {
    return TextPreview(
        {{std::string(kRejectedText), preview::kRejectionAttribute},
         {spectrum::RejectionReason(check, length, bytes.size()),
          preview::kRejectionAttribute}});
  }
  ScreenImage screen;
  ConvertScreen(source, screen);
  preview::PreviewContent content;
  content.has_picture = true;
  content.picture = PictureOfScreen(screen);
  content.form = spectrum::SourceForm(check);
  content.short_form = spectrum::ShortSourceForm(check);
  // The plain attributes keep the preview as it always was, key and all.
  if (options.attributes && *options.attributes != spectrum::kPlainAttribute) {
    const std::vector<std::uint8_t> attributes(spectrum::kAttributeFileSize,
                                               *options.attributes);
    GiveColours(content, attributes, false);
  }
  return content;
}

preview::PreviewContent PreviewOfScreenFile(
    std::uint64_t length, std::span<const std::uint8_t> bytes) {
  // Judged by the bytes read, as the conversion judges them.
  const std::optional<spectrum::ScreenFileParts> parts =
      spectrum::SplitScreenFile(bytes);
  if (!parts) {
    return TextPreview(
        {{AsSentence(kNotAScreenFile), preview::kRejectionAttribute},
         {"It has " + Plural(length, "byte.", "bytes.")}});
  }
  preview::PreviewContent content;
  content.has_picture = true;
  content.picture =
      preview::DotGrid(spectrum::kScreenWidth, spectrum::kScreenHeight,
                       spectrum::LinesOfDisplayFile(
                           parts->display.first<spectrum::kDisplayFileSize>()));
  const spectrum::ScreenFileForm form =
      spectrum::ScreenFileFormOf(*parts, bytes.size());
  content.form = form.form;
  content.short_form = form.short_form;
  if (!parts->attributes.empty()) {
    GiveColours(content, parts->attributes, true);
  }
  return content;
}

preview::PreviewContent PreviewOfPicture(std::uint64_t length,
                                         std::span<const std::uint8_t> bytes,
                                         const ConversionOptions& options) {
  PictureScreen made = MakePictureScreen(length, bytes, options);
  if (!made.screen) {
    std::vector<preview::PreviewLine> lines = {
        {AsSentence(made.rejection.reason), preview::kRejectionAttribute}};
    if (!made.rejection.details.empty()) {
      lines.push_back(
          {FirstDetail(made.rejection), preview::kRejectionAttribute});
    }
    return TextPreview(std::move(lines));
  }
  preview::PreviewContent content;
  content.has_picture = true;
  content.picture =
      preview::DotGrid(spectrum::kScreenWidth, spectrum::kScreenHeight,
                       spectrum::LinesOfDisplayFile(made.screen->display));
  content.form = made.form;
  content.short_form = made.form.substr(0, made.form.find(','));
  // A monochrome screen written without attributes has no colours to show.
  if (options.mode != PictureMode::kMono || options.attributes) {
    GiveColours(content, made.screen->attributes, false);
  }
  return content;
}

preview::PreviewContent PreviewOfPeek(const platform::FilePeek& peek,
                                      const std::string& shown_name,
                                      const ConversionOptions& options,
                                      bool screen_file) {
  using platform::FileForm;
  if (peek.error != 0) {
    return TextPreview(
        {{shown_name},
         {text::IoErrorMessage(text::IoErrorFromErrno(peek.error))}});
  }
  std::string what;
  switch (peek.form) {
    case FileForm::kRegular:
      if (screen_file) {
        return PreviewOfScreenFile(peek.identity.size, peek.bytes);
      }
      if (options.mode != PictureMode::kBitmap) {
        return PreviewOfPicture(peek.identity.size, peek.bytes, options);
      }
      return PreviewOfSource(peek.identity.size, peek.bytes, options);
    case FileForm::kFifo:
      what = "a named pipe (FIFO)";
      break;
    case FileForm::kDevice:
      what = "a device";
      break;
    case FileForm::kSocket:
      what = "a socket";
      break;
    case FileForm::kDirectory:
    case FileForm::kMissing:
    case FileForm::kOther:
      what = "something else";
      break;
  }
  // Such a file has no length, so the conversion rejects it; it is never
  // read here, where reading could wait for ever or never end.
  if (screen_file) {
    return TextPreview(
        {{AsSentence(kNotAScreenFile), preview::kRejectionAttribute},
         {"It is " + what + ", not a regular file, and is not read.",
          preview::kRejectionAttribute}});
  }
  if (options.mode != PictureMode::kBitmap) {
    return TextPreview({{AsSentence(NotARegularPicture(peek.form)),
                         preview::kRejectionAttribute}});
  }
  return TextPreview(
      {{std::string(kRejectedText), preview::kRejectionAttribute},
       {"It is " + what + ", not a regular file, and is not read.",
        preview::kRejectionAttribute}});
}

preview::PreviewContent PreviewOfDirectory(const std::string& path,
                                           const ConversionOptions& options) {
  const std::optional<std::size_t> count =
      platform::CountListedFiles(path, ListMask(options), kMostEntriesCounted);
  if (!count) return {};
  if (options.mode != PictureMode::kBitmap) {
    return TextPreview(
        {{options.screens ? Plural(*count, "picture or screen file",
                                   "pictures and screen files")
                          : Plural(*count, "picture", "pictures")}});
  }
  if (options.screens) {
    return TextPreview(
        {{Plural(*count, ".bmp or .scr file", ".bmp and .scr files")}});
  }
  return TextPreview({{Plural(*count, ".bmp file", ".bmp files")}});
}

FilePreview::FilePreview(text::SideDisplay& side,
                         const ConversionOptions& options, Clock clock)
    : side_(side), options_(options), clock_(std::move(clock)) {}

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
  if (preview::ChoosePreviewScale(spectrum::kScreenWidth,
                                  spectrum::kScreenHeight, columns,
                                  rows) == preview::PreviewScale::kNone) {
    return -1;
  }
  batch_->progress.elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(now -
                                                            batch_->start);
  text::TextScreen& screen = SideScreen(columns, rows);
  preview::DrawBatchProgress(screen, batch_->progress,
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

const preview::PreviewContent& FilePreview::PreviewOfFile(
    const std::string& name) {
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
  // A screen file is read only when its size is a screen's: at most 7,040
  // bytes.
  const bool screen_file = TakenAsScreenFile(name, options_);
  const bool pictures = options_.mode != PictureMode::kBitmap;
  const platform::FilePeek peek =
      screen_file ? platform::PeekFile(name, spectrum::kPlus3DosScreenSize,
                                       IsScreenFileSize)
      : pictures
          ? platform::PeekFile(name, kMostPictureFileBytes,
                               PictureLengthCanBeRead)
          : platform::PeekFile(name, kLongestAcceptedSource, SizeCanBeAccepted);
  preview::PreviewContent content =
      PreviewOfPeek(peek, text::ShowableText(name), options_, screen_file);
  if (peek.error != 0 || peek.form != platform::FileForm::kRegular) {
    // What is not a readable file is looked at again on every visit.
    scratch_ = std::move(content);
    return scratch_;
  }
  cache_.push_front({name, peek.identity, std::move(content)});
  if (cache_.size() > kCachedFiles) cache_.pop_back();
  return cache_.front().content;
}

void FilePreview::DrawShown() {
  swapped_screen_.reset();
  preview::DrawPreview(
      *screen_, *shown_,
      preview::PictureLook{last_visit_->glyphs, side_.SideColours(), false});
  side_.PresentSide(*screen_);
}

void FilePreview::ShowFlashHalf() {
  const text::TextScreen* screen = &*screen_;
  if (flash_swapped_) {
    if (!swapped_screen_) {
      swapped_screen_.emplace(screen_->Columns(), screen_->Rows());
      preview::DrawPreview(
          *swapped_screen_, *shown_,
          preview::PictureLook{last_visit_->glyphs, side_.SideColours(), true});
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
  if (preview::ChoosePreviewScale(spectrum::kScreenWidth,
                                  spectrum::kScreenHeight, visit.columns,
                                  visit.rows) == preview::PreviewScale::kNone) {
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
  static const preview::PreviewContent kNothing;
  shown_ = &kNothing;
  if (has_entry) {
    if (list.At(state_->cursor_index).IsDirectory()) {
      directory_ = PreviewOfDirectory(visit.name, options_);
      shown_ = &directory_;
    } else {
      shown_ = &PreviewOfFile(visit.name);
    }
  }
  // A flashing picture comes into view in its first half.
  flash_swapped_ = false;
  if (side_.SideColours() && preview::Flashes(*shown_)) {
    flash_.Start(now);
  } else {
    flash_.Stop();
  }
  DrawShown();
  return flash_.MillisecondsToNextSwap(now);
}

}  // namespace morvane::app
