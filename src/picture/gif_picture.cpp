#include "picture/gif_picture.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture/loaded_library.hpp"

namespace morvane::picture {
namespace {

// giflib's soname, from the version of the header this is built against:
// 5.1 changed DGifCloseFile, which this uses, and took soname 7.
static_assert(GIFLIB_MAJOR == 5 && GIFLIB_MINOR >= 1,
              "giflib 5.1 or later is needed");
constexpr const char* kLibraryName = "libgif.so.7";

// giflib is loaded when the first GIF is read (LoadedLibrary).
struct GifLibrary {
  LoadedLibrary library{kLibraryName};
  decltype(&DGifOpen) open = library.Find<decltype(open)>("DGifOpen");
  decltype(&DGifCloseFile) close =
      library.Find<decltype(close)>("DGifCloseFile");
  decltype(&DGifGetRecordType) record_type =
      library.Find<decltype(record_type)>("DGifGetRecordType");
  decltype(&DGifGetImageDesc) image_desc =
      library.Find<decltype(image_desc)>("DGifGetImageDesc");
  decltype(&DGifGetLine) line = library.Find<decltype(line)>("DGifGetLine");
  decltype(&DGifGetExtension) extension =
      library.Find<decltype(extension)>("DGifGetExtension");
  decltype(&DGifGetExtensionNext) extension_next =
      library.Find<decltype(extension_next)>("DGifGetExtensionNext");
  decltype(&GifErrorString) error_string =
      library.Find<decltype(error_string)>("GifErrorString");

  // Why GIF pictures cannot be read, or empty when they can.
  std::string Problem() const {
    return library.Problem("the decoding interface", open, close, record_type,
                           image_desc, line, extension, extension_next,
                           error_string);
  }
};

const GifLibrary& Gif() { return LoadedOnFirstUse<GifLibrary>(); }

struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ran_out = false;  // a read asked for more than was left
};

int ReadFromMemory(GifFileType* file, GifByteType* buffer, int wanted) {
  auto* input = static_cast<MemoryInput*>(file->UserData);
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 0)),
                            input->bytes.size() - input->at);
  std::memcpy(buffer, input->bytes.data() + input->at, count);
  input->at += count;
  if (count < static_cast<std::size_t>(std::max(wanted, 0))) {
    input->ran_out = true;
  }
  return static_cast<int>(count);
}

// giflib names the part it could not read; a file that ended before it is
// told as truncated, whatever the part.
std::string Reason(const GifLibrary& gif, const MemoryInput& input, int error) {
  if (input.ran_out || error == D_GIF_ERR_EOF_TOO_SOON) {
    return "truncated GIF";
  }
  switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
      return "not a GIF picture";
    default: {
      const char* text = gif.error_string(error);
      return std::string("damaged GIF: ") +
             (text != nullptr ? text : "error " + std::to_string(error));
    }
  }
}

// The rows of an interlaced frame come in four passes: every eighth from
// row 0, every eighth from row 4, every fourth from row 2, every second
// from row 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) {
      order.push_back(y);
    }
  }
  return order;
}

}  // namespace

PictureRead ReadGifPicture(std::span<const std::uint8_t> file) {
  if (file.size() < 6 || std::memcmp(file.data(), "GIF8", 4) != 0) {
    return Refused("not a GIF picture");
  }
  const GifLibrary& gif = Gif();
  if (std::string problem = gif.Problem(); !problem.empty()) {
    return Refused("cannot read GIF pictures: " + problem);
  }
  MemoryInput input{file};
  int error = 0;
  const auto close = [&gif](GifFileType* opened) {
    int ignored = 0;
    gif.close(opened, &ignored);
  };
  const std::unique_ptr<GifFileType, decltype(close)> opened(
      gif.open(&input, ReadFromMemory, &error), close);
  if (opened == nullptr) return Refused(Reason(gif, input, error));
  GifFileType* const decoder = opened.get();
  // A screen of no pixels is left to the frame to size.
  if (decoder->SWidth > 0 && decoder->SHeight > 0 &&
      !PictureSizeAllowed(decoder->SWidth, decoder->SHeight)) {
    return TooLarge(decoder->SWidth, decoder->SHeight);
  }

  // Extensions up to the first frame: only the graphic control block
  // matters, for the transparent colour.
  int transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (gif.record_type(decoder, &record) == GIF_ERROR) {
      return Refused(Reason(gif, input, decoder->Error));
    }
    if (record == TERMINATE_RECORD_TYPE) {
      return Refused("damaged GIF: no frame");
    }
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (gif.extension(decoder, &code, &block) == GIF_ERROR) {
      return Refused(Reason(gif, input, decoder->Error));
    }
    // The block's first byte is its length: flags, delay (2), index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      transparent = (block[1] & 0x01) != 0 ? block[4] : -1;
    }
    while (block != nullptr) {
      if (gif.extension_next(decoder, &block) == GIF_ERROR) {
        return Refused(Reason(gif, input, decoder->Error));
      }
    }
  }
  if (gif.image_desc(decoder) == GIF_ERROR) {
    return Refused(Reason(gif, input, decoder->Error));
  }

  const GifImageDesc& frame = decoder->Image;
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 ||
      frame.Top < 0) {
    return Refused("damaged GIF: a frame of no pixels");
  }
  // The canvas, grown to hold a frame that reaches past it, as viewers do.
  const std::int64_t width = std::max<std::int64_t>(
      decoder->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(
      decoder->SHeight, std::int64_t{frame.Top} + frame.Height);
  if (!PictureSizeAllowed(width, height)) {
    return TooLarge(width, height);
  }
  const ColorMapObject* colours =
      frame.ColorMap != nullptr ? frame.ColorMap : decoder->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) {
    return Refused("damaged GIF: no colour table");
  }

  // The canvas outside the frame is transparent, and so black.
  PictureRead result;
  result.picture = Picture(static_cast<int>(width), static_cast<int>(height));
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (const int row : RowOrder(frame.Height, frame.Interlace)) {
    if (gif.line(decoder, line.data(), frame.Width) == GIF_ERROR) {
      return Refused(Reason(gif, input, decoder->Error));
    }
    Rgb* out = &result.picture.at(frame.Left, frame.Top + row);
    for (int x = 0; x < frame.Width; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent || index >= colours->ColorCount) continue;
      const GifColorType& c = colours->Colors[index];
      out[x] = Rgb{c.Red, c.Green, c.Blue};
    }
  }
  return result;
}

}  // namespace morvane::picture
