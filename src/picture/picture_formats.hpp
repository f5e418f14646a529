#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "picture/picture_read.hpp"

namespace morvane::picture {

// One format of picture Morvane reads: everything the program, its list,
// its help, its refusals, its fuzzing and its tests know of it.
struct PictureFormat {
  // As the user is told it: "PNG".
  std::string_view name;
  // The endings of its files, lower case with the dot (the list shows them
  // in any case); unused places are empty.
  std::array<std::string_view, 2> endings;
  // The first bytes of its files (any one of them), which alone pick the
  // reader: a JPEG named x.png is read as the JPEG it is. Unused places
  // are empty.
  std::array<std::string_view, 2> signatures;
  // Reads a file whose bytes start with a signature; `wanted` as
  // ReadPictureFile takes it.
  PictureRead (*read)(std::span<const std::uint8_t> file, WantedSize wanted);
  // Its libFuzzer target, fuzz/NAME_fuzz.cpp, listed in fuzz/targets.
  std::string_view fuzz_target;
};

// Every format, in the order they are named to the user.
std::span<const PictureFormat> PictureFormats();

}  // namespace morvane::picture
