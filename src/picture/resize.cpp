#include "picture/resize.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "picture/colour_space.hpp"
#include "picture/float4.hpp"
#include "picture/plain_math.hpp"

namespace morvane::picture {
namespace {

// Whole numbers are recognised with some slack, since a ratio such as
// 256 / 3 pixels times 3 need not come out exact.
constexpr double kSlack = 1e-9;

bool IsWhole(double value) {
  return std::abs(value - Round(value)) < kSlack * std::max(1.0, value);
}

// What one output pixel takes from the input along one axis: a run of input
// pixels from `first`, with a weight each.
struct Tap {
  int first = 0;
  int count = 0;
  std::size_t weights = 0;  // where its weights start in AxisTaps::weights
};

struct AxisTaps {
  std::vector<Tap> taps;
  std::vector<float> weights;

  void Add(int first, std::initializer_list<float> values) {
    taps.push_back({first, static_cast<int>(values.size()), weights.size()});
    weights.insert(weights.end(), values);
  }
};

// The taps for `outputs` pixels showing input pixels start to start + length
// of an axis `inputs` pixels long.
AxisTaps AxisTapsFor(int inputs, double start, double length, int outputs) {
  AxisTaps axis;
  axis.taps.reserve(static_cast<std::size_t>(outputs));
  const double ratio = length / outputs;  // input pixels per output pixel
  const auto clamp = [inputs](long index) {
    return static_cast<int>(
        std::clamp(index, 0L, static_cast<long>(inputs - 1)));
  };
  if (ratio < 1 && IsWhole(1 / ratio)) {
    // A whole factor up: each input pixel repeated, crisp.
    for (int i = 0; i < outputs; ++i) {
      axis.Add(clamp(static_cast<long>(Floor(start + (i + 0.5) * ratio))),
               {1.0f});
    }
  } else if (ratio < 1) {
    // Bilinear between the two input pixels whose centres are nearest.
    for (int i = 0; i < outputs; ++i) {
      const double centre = start + (i + 0.5) * ratio - 0.5;
      const double below = Floor(centre);
      const auto fraction = static_cast<float>(centre - below);
      const int left = clamp(static_cast<long>(below));
      const int right = clamp(static_cast<long>(below) + 1);
      if (left == right) {
        axis.Add(left, {1.0f});
      } else {
        axis.Add(left, {1.0f - fraction, fraction});
      }
    }
  } else {
    // The same size, or smaller: each output pixel the average of the area
    // it covers (for a whole factor, a box of whole pixels).
    for (int i = 0; i < outputs; ++i) {
      const double from = start + i * ratio;
      const double to = from + ratio;
      const int first = clamp(static_cast<long>(Floor(from + kSlack)));
      const int last = clamp(static_cast<long>(Ceil(to - kSlack)) - 1);
      axis.taps.push_back({first, last - first + 1, axis.weights.size()});
      for (int p = first; p <= last; ++p) {
        const double overlap = std::min(to, p + 1.0) - std::max(from, 1.0 * p);
        axis.weights.push_back(
            static_cast<float>(std::max(overlap, 0.0) / ratio));
      }
    }
  }
  return axis;
}

}  // namespace

FitGeometry FitGeometryFor(int width, int height, int into_width,
                           int into_height, FitMode mode) {
  FitGeometry fit;
  const double across = static_cast<double>(into_width) / width;
  const double down = static_cast<double>(into_height) / height;
  fit.source_width = width;
  fit.source_height = height;
  fit.width = into_width;
  fit.height = into_height;
  switch (mode) {
    case FitMode::kStretch:
      break;
    case FitMode::kPad: {
      const double scale = std::min(across, down);
      fit.width = static_cast<int>(
          std::clamp(LRound(width * scale), 1L, long{into_width}));
      fit.height = static_cast<int>(
          std::clamp(LRound(height * scale), 1L, long{into_height}));
      fit.left = (into_width - fit.width) / 2;
      fit.top = (into_height - fit.height) / 2;
      break;
    }
    case FitMode::kCrop: {
      const double scale = std::max(across, down);
      fit.source_width = std::min<double>(width, into_width / scale);
      fit.source_height = std::min<double>(height, into_height / scale);
      fit.source_left = (width - fit.source_width) / 2;
      fit.source_top = (height - fit.source_height) / 2;
      // A cut of whole pixels starts on a whole pixel, so that whole factors
      // keep their boxes aligned.
      if (IsWhole(fit.source_width)) {
        fit.source_left = Floor(fit.source_left);
      }
      if (IsWhole(fit.source_height)) {
        fit.source_top = Floor(fit.source_top);
      }
      break;
    }
  }
  return fit;
}

LinearImage Resized(const Picture& picture, int width, int height,
                    FitMode mode) {
  LinearImage resized(width, height);
  if (picture.empty()) return resized;
  const std::array<float, 256>& linear = SrgbToLinearTable();
  if (picture.width() == width && picture.height() == height) {
    for (std::size_t i = 0; i < picture.pixels().size(); ++i) {
      const Rgb pixel = picture.pixels()[i];
      resized.pixels()[i] = {linear[pixel.r], linear[pixel.g], linear[pixel.b]};
    }
    return resized;
  }
  const FitGeometry fit =
      FitGeometryFor(picture.width(), picture.height(), width, height, mode);
  const AxisTaps across = AxisTapsFor(picture.width(), fit.source_left,
                                      fit.source_width, fit.width);
  const AxisTaps down = AxisTapsFor(picture.height(), fit.source_top,
                                    fit.source_height, fit.height);

  // Each input row that is used is scaled across once, then added into the
  // output rows that take it: the rows that use it, listed per input row.
  struct Use {
    int row;
    float weight;
  };
  std::vector<std::vector<Use>> uses(
      static_cast<std::size_t>(picture.height()));
  for (int row = 0; row < fit.height; ++row) {
    const Tap& tap = down.taps[static_cast<std::size_t>(row)];
    for (int k = 0; k < tap.count; ++k) {
      uses[static_cast<std::size_t>(tap.first) + static_cast<std::size_t>(k)]
          .push_back(
              {row, down.weights[tap.weights + static_cast<std::size_t>(k)]});
    }
  }
  std::vector<Float4> scaled(static_cast<std::size_t>(fit.width));
  for (int y = 0; y < picture.height(); ++y) {
    const std::vector<Use>& row_uses = uses[static_cast<std::size_t>(y)];
    if (row_uses.empty()) continue;
    const Rgb* row = &picture.at(0, y);
    for (int x = 0; x < fit.width; ++x) {
      const Tap& tap = across.taps[static_cast<std::size_t>(x)];
      const float* weight = &across.weights[tap.weights];
      const Rgb* from = row + tap.first;
      Float4 sum = Splat(0);
      for (int k = 0; k < tap.count; ++k) {
        const Rgb pixel = from[k];
        sum += weight[k] *
               Float4{linear[pixel.r], linear[pixel.g], linear[pixel.b], 0};
      }
      scaled[static_cast<std::size_t>(x)] = sum;
    }
    for (const Use& use : row_uses) {
      Linear* to = &resized.at(fit.left, fit.top + use.row);
      for (int x = 0; x < fit.width; ++x) {
        Float4 value;
        std::memcpy(&value, &to[x], sizeof value);
        value += use.weight * scaled[static_cast<std::size_t>(x)];
        std::memcpy(static_cast<void*>(&to[x]), &value, sizeof value);
      }
    }
  }
  return resized;
}

}  // namespace morvane::picture
