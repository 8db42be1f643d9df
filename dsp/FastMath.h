#pragma once

#include "FloatPair.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The maths routines of dsp/ in place of library calls: sines, a tangent, a power of two and a logarithm as
// plain series, without branches, tables or calls, so that a loop of them over an array vectorises and the
// result is the same on every platform (the C libraries of Linux and Windows round differently now and
// then). Each routine states its range and its accuracy, which FastMathTest.cpp checks against long double
// references over the whole range. They come in two families:
// - poly:: works in float: the cheapest, four to a vector register, within 1 to 4 units in the last place
//   (ulp) of the exact value, or within a stated distance where the value crosses zero.
// - the ...Near routines work in double and round once to float, so that the result is the float nearest
//   the exact value but for a rare near-tie, where it may be the float on the other side.
// Both stay, for sound and for cost (measured): the reverb's modulated lines on a float sine move its
// render at full settings by -93 dB of the peak, past what rounding may do (their delays magnify the sine's
// error, and the network keeps it), and cost a third more, where a float sine does not vectorise; the
// wobble of Noise on the double sine costs 2 % more, and gains nothing audible.
namespace veltra::dsp
{
// The floats nearest pi and 2 pi, the constants of every angle in dsp/.
inline constexpr float pi = 3.14159265358979f;
inline constexpr float twoPi = 6.28318530717959f;

inline int32_t bitsOf (float x) noexcept
{
    int32_t i;
    std::memcpy (&i, &x, sizeof i);
    return i;
}

inline float floatOf (int32_t i) noexcept
{
    float x;
    std::memcpy (&x, &i, sizeof x);
    return x;
}

// |x| as its bit pattern, which orders as the magnitude does for every float, with infinities and NaNs above
// every finite value: one integer maximum over a block tells whether any sample is loud or not finite.
inline int32_t magnitudeBits (float x) noexcept { return bitsOf (x) & 0x7fffffff; }

// Nearest whole number, halves to even, for |x| below 2^22.
inline float roundHalfEven (float x) noexcept
{
    constexpr float shifter = 12582912.0f;   // 1.5 × 2^23: the sum keeps no fraction bits
    return (x + shifter) - shifter;
}

// The coefficient c as a value of the lane type V: a float, a double or lanes of floats.
template <typename V, typename C>
inline V coefficientAs (C c) noexcept
{
    if constexpr (std::is_floating_point_v<V>)
        return (V) c;
    else
        return splat<V> ((float) c);
}

template <std::size_t last, typename V, typename C, std::size_t size, std::size_t... k>
inline V hornerSteps (V x, const C (&c)[size], std::index_sequence<k...>) noexcept
{
    V p = coefficientAs<V> (c[last]);
    ((p = p * x + coefficientAs<V> (c[last - 1 - k])), ...);
    return p;
}

// c[first] + x (c[first + 1] + x (... + x c[last])), by Horner's rule from the highest term, for a float, a
// double or lanes of floats (the coefficients rounded to the lane type).
template <std::size_t first, std::size_t last, typename V, typename C, std::size_t size>
inline V horner (V x, const C (&c)[size]) noexcept
{
    static_assert (first <= last && last < size);
    return hornerSteps<last> (x, c, std::make_index_sequence<last - first> {});
}

// The Taylor series of the sine and the cosine: sinTaylor[k] = (-1)^k / (2k + 1)!, the factor of x^(2k + 1);
// cosTaylor[k] = (-1)^k / (2k)!, the factor of x^2k. Each routine below takes as many terms as its range
// and its precision need.
inline constexpr double sinTaylor[] = {
    1.0,                           -1.0 / 6.0,                    1.0 / 120.0,
    -1.0 / 5040.0,                 1.0 / 362880.0,                -1.0 / 39916800.0,
    1.0 / 6227020800.0,            -1.0 / 1307674368000.0,        1.0 / 355687428096000.0,
    -1.0 / 121645100408832000.0,
};
inline constexpr double cosTaylor[] = {
    1.0,                           -0.5,                          1.0 / 24.0,
    -1.0 / 720.0,                  1.0 / 40320.0,                 -1.0 / 3628800.0,
    1.0 / 479001600.0,             -1.0 / 87178291200.0,          1.0 / 20922789888000.0,
    -1.0 / 6402373705728000.0,     1.0 / 2432902008176640000.0,
};

namespace poly
{
// The series of sin(pi x) and cos(pi x) in x: sinTaylor and cosTaylor times the powers of pi, as floats.
inline constexpr float sinPiTaylor[] = { 3.141592653589793f, -5.167712780049969f, 2.550164039877345f,
                                         -0.5992645293207919f, 0.08214588661112819f, -0.007370430945714348f,
                                         0.00046630280576761234f };
inline constexpr float cosPiTaylor[] = { 1.0f, -4.934802200544679f, 4.058712126416768f, -1.3352627688545893f,
                                         0.23533063035889312f, -0.02580689139001405f, 0.001929574309403922f,
                                         -0.00010463810492484565f };

// sin(pi x) for |x| <= 0.5, to x^13 (the series' remainder is below 7e-10), for a float or lanes of floats:
// within 4 ulp and within 2.2e-7.
template <typename V>
inline V sinPiCore (V x) noexcept
{
    return x * horner<0, 6> (x * x, sinPiTaylor);
}

// cos(pi x) for |x| <= 0.5, to x^14 (remainder below 2e-10), for a float or lanes of floats: within 1.5e-7.
template <typename V>
inline V cosPiCore (V x) noexcept
{
    return horner<0, 7> (x * x, cosPiTaylor);
}

// sin(pi x) for |x| below 2^22: the nearest whole k is taken off exactly, and an odd k turns the sign.
// Within 2.2e-7.
inline float sinPi (float x) noexcept
{
    const float k = roundHalfEven (x);
    const float s = sinPiCore (x - k);
    const int32_t odd = (int32_t) k & 1;
    return floatOf (bitsOf (s) ^ (odd << 31));
}

// sin a for an angle a in radians, |a| <= 6400: the nearest multiple k of pi/2 is taken off in two parts
// (the first, k × 1.57080078125, exactly while k is below 2^12), and the rest, within ±pi/4, goes through the
// sine or the cosine series by k's quadrant, to r^11 and r^12 (remainders below 2e-10). Within 9e-8.
inline float sinRadians (float a) noexcept
{
    const float k = roundHalfEven (a * 0.63661977f);
    const float r = (a - k * 1.57080078125f) - k * -4.454454938240815e-06f;
    const float r2 = r * r;
    const float sine = r + r * r2 * horner<1, 5> (r2, sinTaylor);
    const float cosine = horner<0, 6> (r2, cosTaylor);
    const int32_t quadrant = (int32_t) k & 3;
    const float v = (quadrant & 1) != 0 ? cosine : sine;
    return floatOf (bitsOf (v) ^ ((quadrant & 2) << 30));
}

// log2 x for positive, finite, normal x: x = m × 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh ((m - 1) / (m + 1)) by its odd series to the 9th power (remainder below 1e-9). Within 3 ulp.
inline float log2 (float x) noexcept
{
    static constexpr float atanhSeries[] = { 1.0f / 3.0f, 1.0f / 5.0f, 1.0f / 7.0f, 1.0f / 9.0f };
    const int32_t shifted = bitsOf (x) - 0x3f3504f3;   // the bits of sqrt(1/2)
    const int32_t e = shifted >> 23;
    const float m = floatOf (bitsOf (x) - (int32_t) ((uint32_t) e << 23));
    const float f = m - 1.0f;
    const float s = f / (2.0f + f);
    const float s2 = s * s;
    constexpr float twoOverLn2 = 2.8853900817779268f;
    return (float) e + twoOverLn2 * (s + s * s2 * horner<0, 3> (s2, atanhSeries));
}

// 2^y for |y| below 126: 2^n for the nearest whole n, times 2^r (|r| <= 0.5) by the Taylor series of
// e^(r ln 2), whose terms are (ln 2)^k / k!, to the 7th power (remainder below 6e-9). Within 1.2 ulp.
inline float exp2 (float y) noexcept
{
    static constexpr float exp2Taylor[] = { 1.0f, 0.6931471805599453f, 0.2402265069591007f, 0.055504108664821576f,
                                            0.009618129107628477f, 0.0013333558146428441f, 0.00015403530393381606f,
                                            1.5252733804059838e-05f };
    const float n = roundHalfEven (y);
    const float r = y - n;
    return horner<0, 7> (r, exp2Taylor) * floatOf ((int32_t) ((uint32_t) ((int32_t) n + 127) << 23));
}
} // namespace poly

// The angle x, |x| up to 1e5, as r + q pi with q the nearest whole number to x / pi and |r| <= pi / 2, in
// double: q is taken off in two steps (the first part of pi has 33 bits, so q times it is exact). The
// sine and cosine of x are those of r with the sign flipped for an odd q: qBits holds q in its lowest bit.
inline double halfTurnsOff (float x, std::uint64_t& qBits) noexcept
{
    const double xd = (double) x;
    // Adding 1.5 × 2^52 rounds x / pi to a whole number and leaves it in the low bits.
    const double shifted = xd * 0.31830988618379067 + 6755399441055744.0;
    const double q = shifted - 6755399441055744.0;
    std::memcpy (&qBits, &shifted, sizeof (qBits));
    return (xd - q * 3.14159265346825122833) - q * 1.21542010130123844986e-10;
}

// v with its sign flipped when the lowest bit of qBits is set, rounded to float.
inline float withSignOfTurns (double v, std::uint64_t qBits) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    bits ^= qBits << 63;
    std::memcpy (&v, &bits, sizeof (v));
    return (float) v;
}

// sin r for |r| <= pi / 2 by the series to r^19 (within 3e-16), and cos r by the series to r^20 (within 2e-17).
inline double sinSeries (double r) noexcept { return r + r * (r * r) * horner<1, 9> (r * r, sinTaylor); }
inline double cosSeries (double r) noexcept { return horner<0, 10> (r * r, cosTaylor); }

// sin x for |x| up to 1e5, the nearest float.
inline float sinNear (float x) noexcept
{
    std::uint64_t qBits;
    const double r = halfTurnsOff (x, qBits);
    return withSignOfTurns (sinSeries (r), qBits);
}

// sin x and cos x for |x| up to 1e5, the nearest floats; the sine is sinNear's.
inline void sinCosNear (float x, float& sine, float& cosine) noexcept
{
    std::uint64_t qBits;
    const double r = halfTurnsOff (x, qBits);
    sine = withSignOfTurns (sinSeries (r), qBits);
    cosine = withSignOfTurns (cosSeries (r), qBits);
}

// tan x for 0 <= x <= 1.45 (a little below pi/2), the nearest float: the sine and cosine series to x^15 and
// x^16 (within 2e-12 of the tangent), in double.
inline float tanNear (float x) noexcept
{
    const double xd = (double) x;
    const double x2 = xd * xd;
    return (float) ((horner<0, 7> (x2, sinTaylor) * xd) / horner<0, 8> (x2, cosTaylor));
}
} // namespace veltra::dsp
