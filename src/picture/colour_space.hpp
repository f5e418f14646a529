#pragma once

#include <array>
#include <cstdint>

#include "picture/float4.hpp"
#include "picture/image.hpp"

// Colours as the conversions measure them: sRGB decoded to linear light, and
// OKLab (Ottosson 2020) of linear sRGB for distances that follow the eye.
namespace morvane::picture {

// OKLab: L is lightness (0 black, 1 white), a and b the opponent axes.
struct Oklab {
  float l = 0;
  float a = 0;
  float b = 0;
};

// The linear value of each 8-bit sRGB level, from the sRGB transfer curve.
const std::array<float, 256>& SrgbToLinearTable();
inline Linear ToLinear(Rgb colour) {
  const std::array<float, 256>& table = SrgbToLinearTable();
  return {table[colour.r], table[colour.g], table[colour.b]};
}
// The nearest 8-bit sRGB level of a linear value, clamped to 0 to 1.
std::uint8_t LinearToSrgb(float value);

// The cube root of a value of 0 or more, as CubeRoot4 takes it.
inline float CubeRoot(float value) { return CubeRoot4(Splat(value))[0]; }

// The matrices of OKLab: linear sRGB to cone responses (LMS), and the cube
// roots of those to L, a and b.
inline constexpr float kLinearToLms[3][3] = {
    {0.4122214708f, 0.5363325363f, 0.0514459929f},
    {0.2119034982f, 0.6806995451f, 0.1073969566f},
    {0.0883024619f, 0.2817188376f, 0.6299787005f}};
inline constexpr float kLmsToOklab[3][3] = {
    {0.2104542553f, 0.7936177850f, -0.0040720468f},
    {1.9779984951f, -2.4285922050f, 0.4505937099f},
    {0.0259040371f, 0.7827717662f, -0.8086757660f}};

Oklab ToOklab(Linear colour);

// Luminance (Y) of a linear colour, Rec. 709 primaries as sRGB has them.
inline float Luminance(Linear colour) {
  return 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
}

}  // namespace morvane::picture
