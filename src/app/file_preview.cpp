#include "app/file_preview.hpp"

#include <algorithm>

#include "app/file_conversion.hpp"
#include "app/picture_conversion.hpp"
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

text::PreviewContent TextPreview(std::vector<text::PreviewLine> lines) {
  text::PreviewContent content;
  content.lines = std::move(lines);
  return content;
}

}  // namespace

text::DotGrid PictureOfScreen(const spectrum::ScreenImage& screen) {
  return text::DotGrid(spectrum::kScreenWidth, spectrum::kScreenHeight,
                       spectrum::LinesOfDisplayFile(screen));
}

text::PreviewContent PreviewOfSource(std::uint64_t length,
                                     std::span<const std::uint8_t> bytes) {
  SourceImage source;
  const SourceCheck check = PrepareSource(length, bytes, source);
  if (!check.Accepted()) {
    return TextPreview({{std::string(kRejectedText), text::kRejectionAttribute},
                        {spectrum::RejectionReason(check, length, bytes.size()),
                         text::kRejectionAttribute}});
  }
  ScreenImage screen;
  ConvertScreen(source, screen);
  text::PreviewContent content;
  content.has_picture = true;
  content.picture = PictureOfScreen(screen);
  content.form = spectrum::SourceForm(check);
  content.short_form = spectrum::ShortSourceForm(check);
  return content;
}

text::PreviewContent PreviewOfPicture(std::uint64_t length,
                                      std::span<const std::uint8_t> bytes,
                                      const ConversionOptions& options) {
  PictureScreen made = MakePictureScreen(length, bytes, options);
  if (!made.screen) {
    std::vector<text::PreviewLine> lines = {
        {AsSentence(made.rejection.reason), text::kRejectionAttribute}};
    if (!made.rejection.details.empty()) {
      lines.push_back({FirstDetail(made.rejection), text::kRejectionAttribute});
    }
    return TextPreview(std::move(lines));
  }
  text::PreviewContent content;
  content.has_picture = true;
  content.picture =
      text::DotGrid(spectrum::kScreenWidth, spectrum::kScreenHeight,
                    spectrum::LinesOfDisplayFile(made.screen->display));
  content.form = made.form;
  content.short_form = made.form.substr(0, made.form.find(','));
  return content;
}

text::PreviewContent PreviewOfPeek(const platform::FilePeek& peek,
                                   const std::string& shown_name,
                                   const ConversionOptions& options) {
  using platform::FileForm;
  if (peek.error != 0) {
    return TextPreview(
        {{shown_name},
         {text::IoErrorMessage(text::IoErrorFromErrno(peek.error))}});
  }
  std::string what;
  switch (peek.form) {
    case FileForm::kRegular:
      if (options.mode != PictureMode::kBitmap) {
        return PreviewOfPicture(peek.identity.size, peek.bytes, options);
      }
      return PreviewOfSource(peek.identity.size, peek.bytes);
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
  if (options.mode != PictureMode::kBitmap) {
    return TextPreview({{AsSentence(NotARegularPicture(peek.form)),
                         text::kRejectionAttribute}});
  }
  return TextPreview(
      {{std::string(kRejectedText), text::kRejectionAttribute},
       {"It is " + what + ", not a regular file, and is not read.",
        text::kRejectionAttribute}});
}

text::PreviewContent PreviewOfDirectory(const std::string& path,
                                        const ConversionOptions& options) {
  const std::optional<std::size_t> count =
      platform::CountListedFiles(path, ListMask(options), kMostEntriesCounted);
  if (!count) return {};
  if (options.mode != PictureMode::kBitmap) {
    return TextPreview({{Plural(*count, "picture", "pictures")}});
  }
  return TextPreview({{Plural(*count, ".bmp file", ".bmp files")}});
}

FilePreview::FilePreview(text::SideDisplay& side,
                         const ConversionOptions& options)
    : side_(side), options_(options) {}

void FilePreview::ListShown(const selector::SelectorState& state) {
  state_ = &state;
  // The list was read afresh: every entry is a new visit.
  last_visit_.reset();
}

void FilePreview::ListLeft() { state_ = nullptr; }

const text::PreviewContent& FilePreview::PreviewOfFile(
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
  const bool pictures = options_.mode != PictureMode::kBitmap;
  const platform::FilePeek peek =
      pictures
          ? platform::PeekFile(name, kMostPictureFileBytes,
                               PictureLengthCanBeRead)
          : platform::PeekFile(name, kLongestAcceptedSource, SizeCanBeAccepted);
  text::PreviewContent content =
      PreviewOfPeek(peek, text::ShowableText(name), options_);
  if (peek.error != 0 || peek.form != platform::FileForm::kRegular) {
    // What is not a readable file is looked at again on every visit.
    scratch_ = std::move(content);
    return scratch_;
  }
  cache_.push_front({name, peek.identity, std::move(content)});
  if (cache_.size() > kCachedFiles) cache_.pop_back();
  return cache_.front().content;
}

void FilePreview::Refresh() {
  if (state_ == nullptr) return;
  Visit visit;
  visit.columns = side_.SideColumns();
  visit.rows = side_.SideRows();
  if (text::ChoosePreviewScale(spectrum::kScreenWidth, spectrum::kScreenHeight,
                               visit.columns,
                               visit.rows) == text::PreviewScale::kNone) {
    // Too small to show anything; a larger area later is drawn afresh.
    last_visit_.reset();
    return;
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
  if (last_visit_ == visit) return;
  last_visit_ = visit;

  if (!screen_ || screen_->Columns() != visit.columns ||
      screen_->Rows() != visit.rows) {
    screen_.emplace(visit.columns, visit.rows);
  }
  static const text::PreviewContent kNothing;
  const text::PreviewContent* content = &kNothing;
  text::PreviewContent directory;
  if (has_entry) {
    if (list.At(state_->cursor_index).IsDirectory()) {
      directory = PreviewOfDirectory(visit.name, options_);
      content = &directory;
    } else {
      content = &PreviewOfFile(visit.name);
    }
  }
  text::DrawPreview(*screen_, *content, visit.glyphs);
  side_.PresentSide(*screen_);
}

}  // namespace morvane::app
