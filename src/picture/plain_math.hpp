#pragma once

#include <bit>
#include <cstdint>

// The few functions of <cmath> the conversions need, in plain arithmetic.
// The C library keeps them in libm, which the program would then load at
// every start, the list's too, for the sake of conversions that only some
// runs make; these cost no library at all. The rounding functions are
// exact, Exp and Log within a few units in the last place and Pow within
// about ten, which the float tables and weights made of them cannot tell
// apart.
namespace morvane::picture {

// The largest integer not above `x`, for |x| below 2^62.
constexpr double Floor(double x) {
  const auto whole = static_cast<double>(static_cast<std::int64_t>(x));
  return whole > x ? whole - 1 : whole;
}

// The smallest integer not below `x`, for |x| below 2^62.
constexpr double Ceil(double x) {
  const auto whole = static_cast<double>(static_cast<std::int64_t>(x));
  return whole < x ? whole + 1 : whole;
}

// The nearest integer, halves away from zero, for |x| below 2^62.
constexpr double Round(double x) {
  const double below = Floor(x);
  const double fraction = x - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return x < 0 ? below : below + 1;
}
constexpr long LRound(double x) { return static_cast<long>(Round(x)); }

// e to the power `x`: 0 below -745, infinite above 709.
constexpr double Exp(double x) {
  if (x < -745.2) return 0;
  if (x > 709.8) return std::bit_cast<double>(std::uint64_t{0x7FF0} << 48);
  // x = k ln 2 + r with |r| at most ln 2 / 2, where the series of e^r needs
  // 17 terms for a double. ln 2 is taken in two parts, the first with its
  // last bits clear, so that k times it is exact.
  constexpr double kLn2High = 6.93147180369123816490e-01;
  constexpr double kLn2Low = 1.90821492927058770002e-10;
  const double k = Round(x * 1.44269504088896338700);
  const double r = (x - k * kLn2High) - k * kLn2Low;
  double term = 1;
  double sum = 1;
  for (int n = 1; n < 18; ++n) {
    term *= r / n;
    sum += term;
  }
  // Times 2^k, in two steps so that neither leaves the exponent's range.
  const auto half = static_cast<std::int64_t>(k) / 2;
  const auto power = [](std::int64_t e) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
  };
  return sum * power(half) * power(static_cast<std::int64_t>(k) - half);
}

// The natural logarithm of `x`, for a finite x above 0.
constexpr double Log(double x) {
  // x = m 2^e with m from sqrt(1/2) to sqrt(2); log m = 2 atanh(s) with
  // s = (m - 1) / (m + 1), at most 0.172, whose odd series is short.
  auto bits = std::bit_cast<std::uint64_t>(x);
  std::int64_t exponent = 0;
  if ((bits >> 52) == 0) {  // subnormal: scaled into the normal range first
    bits = std::bit_cast<std::uint64_t>(x * 0x1p54);
    exponent = -54;
  }
  exponent += static_cast<std::int64_t>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) |
                                   (std::uint64_t{1023} << 52));
  if (m > 1.41421356237309504880) {
    m /= 2;
    ++exponent;
  }
  const double s = (m - 1) / (m + 1);
  const double s2 = s * s;
  double power = s;
  double sum = 0;
  for (int n = 1; n < 40; n += 2) {
    sum += power / n;
    power *= s2;
  }
  constexpr double kLn2 = 0.693147180559945309417232121458;
  return 2 * sum + static_cast<double>(exponent) * kLn2;
}

// `base` to the power `exponent`, for a base of 0 or more.
constexpr double Pow(double base, double exponent) {
  if (exponent == 0) return 1;
  if (base == 0) return exponent > 0 ? 0 : Exp(1000);
  return Exp(exponent * Log(base));
}

}  // namespace morvane::picture
