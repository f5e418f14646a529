#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/picture_formats.hpp"
#include "picture/picture_read.hpp"

namespace morvane::picture {

// The format the file's first bytes (its signature) name, whatever the
// file is called, or nullptr. The longer signatures are tried first, so
// that a short one never takes the file of a longer.
const PictureFormat* PictureFormatOf(std::span<const std::uint8_t> file);

// The picture in a file's bytes, by the reader of its format, or why it
// cannot be read. `wanted` is the size the picture will be used at (the
// screen's, for a conversion), which lets a large JPEG decode at a reduced
// scale; 0 x 0 asks for the full size.
PictureRead ReadPictureFile(std::span<const std::uint8_t> file,
                            WantedSize wanted);

// The formats' names as a list: "BMP, PNG, GIF or JPEG".
std::string PictureFormatNames();

// A file mask of every format's endings: "*.bmp;*.png;*.gif;...".
std::string PictureEndingsMask();
// The same for one format's.
std::string EndingsMask(const PictureFormat& format);

// The format of that name, or nullptr.
const PictureFormat* PictureFormatNamed(std::string_view name);

}  // namespace morvane::picture
