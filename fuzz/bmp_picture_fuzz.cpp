// Fuzzes the BMP reader: arbitrary bytes as a file's whole content. Every
// result is a picture within the limits or a reason, the same twice, and
// never a read past the bytes (the sanitizers watch that).

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/bmp_picture.hpp"
#include "picture_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane;
  const std::span<const std::uint8_t> file(data, size);
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    const bool core = fuzz::Little32(file, 14) == 12;
    const std::int64_t width =
        core ? fuzz::Little16(file, 18)
             : static_cast<std::int32_t>(fuzz::Little32(file, 18));
    const std::int64_t height =
        core ? fuzz::Little16(file, 20)
             : static_cast<std::int32_t>(fuzz::Little32(file, 22));
    if (!fuzz::FuzzedSize(width, height) &&
        picture::PictureSizeAllowed(width, height < 0 ? -height : height)) {
      return 0;
    }
  }
  const picture::PictureRead read = picture::ReadBmpPicture(file);
  fuzz::CheckRead(read);
  const picture::PictureRead again = picture::ReadBmpPicture(file);
  fuzz::Require(again.reason == read.reason &&
                    again.picture.pixels() == read.picture.pixels(),
                "the same bytes give the same picture");
  return 0;
}
