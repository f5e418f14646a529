#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Four floats handled as one value, as GCC and Clang give them: one SSE
// register on the x86-64 baseline, four lanes of any vector unit elsewhere.
// The colour loops hold a colour's three channels in one (the fourth is 0),
// or one channel of four pixels.
// The colour loops are built twice where the loader can choose: for the
// x86-64 baseline and for AVX2, whose three-operand instructions need fewer
// copies. Both give the same results: neither contracts to fused
// multiply-adds, and the loops keep their four lanes. (Clang wants the
// attribute on every declaration; its builds take the baseline.)
#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__)
#define MORVANE_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define MORVANE_VECTOR_CLONES
#endif

namespace morvane::picture {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Splat(float value) { return Float4{value, value, value, value}; }
inline Float4 Load4(const float* from) {
  Float4 value;
  std::memcpy(&value, from, sizeof value);
  return value;
}
inline void Store4(float* to, Float4 value) {
  std::memcpy(to, &value, sizeof value);
}
// The compilers do not see the selects below as the processor's own minimum
// and maximum, which take one instruction where the select takes four.
#if defined(__SSE__)
inline Float4 Min4(Float4 x, Float4 y) { return _mm_min_ps(x, y); }
inline Float4 Max4(Float4 x, Float4 y) { return _mm_max_ps(x, y); }
inline Float4 Sqrt4(Float4 x) { return _mm_sqrt_ps(x); }
#else
inline Float4 Min4(Float4 x, Float4 y) { return x < y ? x : y; }
inline Float4 Max4(Float4 x, Float4 y) { return x > y ? x : y; }
inline Float4 Sqrt4(Float4 x) {
  return Float4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]),
                std::sqrt(x[3])};
}
#endif
// The sum of the first three lanes: a colour's dot product.
inline float Sum3(Float4 value) { return value[0] + value[1] + value[2]; }

// Cube roots of four values of 0 or more, without division: within 5 parts
// in ten million after three Newton steps, within 4 parts in 100,000 after
// two, which is plenty where the roots are only compared. Values below 1e-30
// (and below 0) give about the root of 1e-30, 1e-10.
template <int kSteps = 3>
inline Float4 CubeRoot4(Float4 value) {
  const Float4 x = Max4(value, Splat(1e-30f));
  // The first guess of x^(-1/3) from the float's bits: the exponent
  // divided by -3 (the division done on the bits taken as a number).
  Int4 bits;
  std::memcpy(&bits, &x, sizeof bits);
  const Float4 third = __builtin_convertvector(bits, Float4) * (1.0f / 3.0f);
  const Int4 guess = 0x54A2FA8C - __builtin_convertvector(third, Int4);
  Float4 inverse;
  std::memcpy(&inverse, &guess, sizeof inverse);
  // Newton's steps for 1 / r^3 = x: each squares the error, from 4 %.
  for (int step = 0; step < kSteps; ++step) {
    inverse = inverse * (Splat(4.0f / 3.0f) -
                         (1.0f / 3.0f) * x * inverse * inverse * inverse);
  }
  return x * inverse * inverse;
}

}  // namespace morvane::picture
