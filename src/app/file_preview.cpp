#include "app/file_preview.hpp"

#include <algorithm>
#include <cstring>

#include "app/file_conversion.hpp"
#include "app/screen_conversion.hpp"
#include "platform/paths.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

constexpr std::size_t kCachedFiles = 8;
// A directory with more entries than this is not counted: reading it could
// keep the list waiting.
constexpr std::size_t kMostEntriesCounted = 4096;

bool SizeCanBeAccepted(std::uint64_t size) {
  return SourceRecordCount(size) == 1;
}

std::string Plural(std::uint64_t count, std::string_view one,
                   std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string HeaderFaultReason(const SourceCheck& check) {
  const std::string value = std::to_string(check.fault_value);
  switch (check.fault) {
    case HeaderFault::kInfoHeaderSize:
      return "Its information header is " + value +
             " bytes long; only 40, 52, 56, 108 and 124 are read.";
    case HeaderFault::kHeadersPastEnd:
      return "Its headers run past the end of the file.";
    case HeaderFault::kWidth:
      return "It is " + value + " pixels wide, not 256.";
    case HeaderFault::kHeight:
      return "Its height is " + value +
             ", not 192 (bottom-up) or -192 (top-down).";
    case HeaderFault::kBitsPerPixel:
      return "It has " + value + " bits per pixel, not 1.";
    case HeaderFault::kCompression:
      return "It is compressed (method " + value +
             "); only uncompressed bitmaps are read.";
    case HeaderFault::kPixelData:
      return "Its pixel data (from byte " + value +
             ") overlaps the headers or runs past the end of the file.";
    case HeaderFault::kNone:
      break;
  }
  return "Its header is not one of a 256x192 1-bit bitmap.";
}

text::PreviewContent TextPreview(std::vector<text::PreviewLine> lines) {
  text::PreviewContent content;
  content.lines = std::move(lines);
  return content;
}

}  // namespace

text::PictureBits PictureOfScreen(const ScreenImage& screen) {
  text::PictureBits picture;
  for (std::size_t y = 0; y < kPictureLines; ++y) {
    std::memcpy(picture.data() + y * kRowBytes,
                screen.data() + ScreenLineOffset(y), kRowBytes);
  }
  return picture;
}

std::string SourceForm(const SourceCheck& check) {
  if (check.kind == SourceKind::kRaw) {
    return "Raw pixel rows from byte 62, bottom-up";
  }
  std::string form = "Windows bitmap, " +
                     std::to_string(check.info_header_size) + "-byte header, " +
                     (check.top_down ? "top-down" : "bottom-up");
  if (check.dark_is_index_one) form += ", index 1 is ink";
  return form;
}

std::string RejectionReason(const SourceCheck& check, std::uint64_t length,
                            std::size_t bytes_read) {
  if (check.kind == SourceKind::kNotABitmap) return HeaderFaultReason(check);
  if (SizeCanBeAccepted(length) && bytes_read < kSourceImageSize) {
    return "It shrank to " + Plural(bytes_read, "byte", "bytes") +
           " while it was read.";
  }
  return "It is " + Plural(length, "byte", "bytes") + " long (" +
         Plural(static_cast<std::uint64_t>(check.record_count),
                "whole 6206-byte record", "whole 6206-byte records") +
         "); a picture is 6206 to 12411 bytes.";
}

text::PreviewContent PreviewOfSource(std::uint64_t length,
                                     std::span<const std::uint8_t> bytes) {
  SourceImage source;
  const SourceCheck check = PrepareSource(length, bytes, source);
  if (!check.Accepted()) {
    return TextPreview({{std::string(kRejectedText), text::kRejectionAttribute},
                        {RejectionReason(check, length, bytes.size()),
                         text::kRejectionAttribute}});
  }
  ScreenImage screen;
  ConvertScreen(source, screen);
  text::PreviewContent content;
  content.has_picture = true;
  content.picture = PictureOfScreen(screen);
  content.form = SourceForm(check);
  return content;
}

text::PreviewContent PreviewOfPeek(const platform::FilePeek& peek,
                                   const std::string& shown_name) {
  using platform::FileForm;
  if (peek.error != 0) {
    return TextPreview(
        {{shown_name},
         {text::IoErrorMessage(text::IoErrorFromErrno(peek.error))}});
  }
  std::string what;
  switch (peek.form) {
    case FileForm::kRegular:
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
  return TextPreview(
      {{std::string(kRejectedText), text::kRejectionAttribute},
       {"It is " + what + ", not a regular file, and is not read.",
        text::kRejectionAttribute}});
}

text::PreviewContent PreviewOfDirectory(const std::string& path) {
  const std::optional<std::size_t> count =
      platform::CountListedFiles(path, kListMask, kMostEntriesCounted);
  if (!count) return {};
  return TextPreview({{Plural(*count, ".bmp file", ".bmp files")}});
}

FilePreview::FilePreview(text::SideDisplay& side) : side_(side) {}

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
  const platform::FilePeek peek =
      platform::PeekFile(name, kLongestAcceptedSource, SizeCanBeAccepted);
  text::PreviewContent content = PreviewOfPeek(peek, text::ShowableText(name));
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
  if (text::ChoosePreviewScale(visit.columns, visit.rows) ==
      text::PreviewScale::kNone) {
    // Too small to show anything; a larger area later is drawn afresh.
    last_visit_.reset();
    return;
  }
  visit.glyphs = side_.SideGlyphs();
  const selector::DirList& list = state_->list;
  const bool has_entry =
      state_->cursor_index >= 1 && state_->cursor_index <= list.EntryCount();
  // The list can enter a directory without being left, and ".." is the
  // first entry of every one, so the directory is part of a visit.
  visit.directory = platform::GetCurrentDirectory();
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
      directory = PreviewOfDirectory(visit.name);
      content = &directory;
    } else {
      content = &PreviewOfFile(visit.name);
    }
  }
  text::DrawPreview(*screen_, *content, visit.glyphs);
  side_.PresentSide(*screen_);
}

}  // namespace morvane::app
