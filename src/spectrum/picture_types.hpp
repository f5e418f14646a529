#pragma once

#include "picture/colour_space.hpp"
#include "picture/float4.hpp"
#include "picture/image.hpp"
#include "picture/plain_math.hpp"
#include "picture/resize.hpp"

// The screens are made of pictures: the picture library's pixels, colour
// spaces, resizing and arithmetic, named here as the screens' code uses
// them.
namespace morvane::spectrum {

using picture::Linear;
using picture::LinearImage;
using picture::Picture;
using picture::Rgb;

using picture::kLinearToLms;
using picture::kLmsToOklab;
using picture::Luminance;
using picture::Oklab;
using picture::ToLinear;
using picture::ToOklab;

using picture::FitMode;
using picture::Resized;

using picture::CubeRoot4;
using picture::Float4;
using picture::Int4;
using picture::Load4;
using picture::Max4;
using picture::Min4;
using picture::Splat;
using picture::Sqrt4;
using picture::Store4;
using picture::Sum3;

using picture::Exp;

}  // namespace morvane::spectrum
