#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "spectrum/bitmap_source.hpp"

// A source's form, and why a source is refused, in plain words.
namespace morvane::spectrum {

// The source's form in words, for an accepted source: "Windows bitmap,
// 108-byte header, top-down".
std::string SourceForm(const SourceCheck& check);

// The same in fewer words, for a narrow caption: "BMP, top-down", "BMP,
// bottom-up, 1 is ink", "Raw rows, bottom-up".
std::string ShortSourceForm(const SourceCheck& check);

// Why a source of `length` bytes, of which `bytes_read` were there to be
// read, is rejected, in plain words: its size, or the header field.
std::string RejectionReason(const SourceCheck& check, std::uint64_t length,
                            std::size_t bytes_read);

}  // namespace morvane::spectrum
