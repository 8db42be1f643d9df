#pragma once

#include <cstdint>
#include <cstring>

namespace veltra::dsp
{
// Sine, base-2 logarithm and power of two as plain polynomials, within about one float rounding of the
// library calls on the ranges where the modules use them. Being inline arithmetic without branches or
// calls, a loop over a block of samples vectorises.
namespace poly
{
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

// Nearest whole number, halves to even, for |x| below 2^22.
inline float roundHalfEven (float x) noexcept
{
    constexpr float shifter = 12582912.0f;   // 1.5 × 2^23: the sum keeps no fraction bits
    return (x + shifter) - shifter;
}

// sin(pi x) for |x| <= 0.5: the Taylor series to the 13th power, whose remainder (below 7e-10) lies far
// under a float's rounding.
inline float sinPiCore (float x) noexcept
{
    const float x2 = x * x;
    float p = 0.00046630280576761234f;
    p = p * x2 - 0.007370430945714348f;
    p = p * x2 + 0.08214588661112819f;
    p = p * x2 - 0.5992645293207919f;
    p = p * x2 + 2.550164039877345f;
    p = p * x2 - 5.167712780049969f;
    return x * (p * x2 + 3.141592653589793f);
}

// cos(pi x) for |x| <= 0.5: the Taylor series to the 14th power (remainder below 2e-10).
inline float cosPiCore (float x) noexcept
{
    const float x2 = x * x;
    float p = -0.00010463810492484565f;
    p = p * x2 + 0.001929574309403922f;
    p = p * x2 - 0.02580689139001405f;
    p = p * x2 + 0.23533063035889312f;
    p = p * x2 - 1.3352627688545893f;
    p = p * x2 + 4.058712126416768f;
    p = p * x2 - 4.934802200544679f;
    return p * x2 + 1.0f;
}

// sin(pi x) for |x| below 2^22: the nearest whole k is taken off exactly, and an odd k turns the sign.
inline float sinPi (float x) noexcept
{
    const float k = roundHalfEven (x);
    const float s = sinPiCore (x - k);
    const int32_t odd = (int32_t) k & 1;
    return floatOf (bitsOf (s) ^ (odd << 31));
}

// sin a for a float angle a in radians, |a| below about 2^18, within a rounding of sinf (a): the nearest
// multiple k of pi/2 is taken off in two parts (the first, k × 1.57080078125, exactly), and the rest,
// within ±pi/4, goes through the sine or cosine series by k's quadrant (remainders below 2e-10).
inline float sinRadians (float a) noexcept
{
    const float k = roundHalfEven (a * 0.63661977f);
    const float r = (a - k * 1.57080078125f) - k * -4.454454938240815e-06f;
    const float r2 = r * r;

    float sp = -2.505210838544172e-08f;
    sp = sp * r2 + 2.7557319223985893e-06f;
    sp = sp * r2 - 0.0001984126984126984f;
    sp = sp * r2 + 0.008333333333333333f;
    sp = sp * r2 - 0.16666666666666666f;
    const float sine = r + r * r2 * sp;

    float cp = 2.08767569878681e-09f;
    cp = cp * r2 - 2.755731922398589e-07f;
    cp = cp * r2 + 2.48015873015873e-05f;
    cp = cp * r2 - 0.001388888888888889f;
    cp = cp * r2 + 0.041666666666666664f;
    cp = cp * r2 - 0.5f;
    const float cosine = cp * r2 + 1.0f;

    const int32_t quadrant = (int32_t) k & 3;
    const float v = (quadrant & 1) != 0 ? cosine : sine;
    return floatOf (bitsOf (v) ^ ((quadrant & 2) << 30));
}

// log2 x for positive, finite, normal x: x = m × 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh ((m - 1) / (m + 1)) by its odd series to the 9th power (remainder below 1e-9).
inline float log2 (float x) noexcept
{
    const int32_t shifted = bitsOf (x) - 0x3f3504f3;   // the bits of sqrt(1/2)
    const int32_t e = shifted >> 23;
    const float m = floatOf (bitsOf (x) - (int32_t) ((uint32_t) e << 23));
    const float f = m - 1.0f;
    const float s = f / (2.0f + f);
    const float s2 = s * s;
    float p = 1.0f / 9.0f;
    p = p * s2 + 1.0f / 7.0f;
    p = p * s2 + 1.0f / 5.0f;
    p = p * s2 + 1.0f / 3.0f;
    constexpr float twoOverLn2 = 2.8853900817779268f;
    return (float) e + twoOverLn2 * (s + s * s2 * p);
}

// 2^y for |y| below 126: 2^n for the nearest whole n, times 2^r (|r| <= 0.5) by the Taylor series of
// e^(r ln 2) to the 7th power (remainder below 6e-9).
inline float exp2 (float y) noexcept
{
    const float n = roundHalfEven (y);
    const float r = y - n;
    float p = 1.5252733804059838e-05f;
    p = p * r + 0.00015403530393381606f;
    p = p * r + 0.0013333558146428441f;
    p = p * r + 0.009618129107628477f;
    p = p * r + 0.055504108664821576f;
    p = p * r + 0.2402265069591007f;
    p = p * r + 0.6931471805599453f;
    p = p * r + 1.0f;
    return p * floatOf ((int32_t) ((uint32_t) ((int32_t) n + 127) << 23));
}
} // namespace poly
} // namespace veltra::dsp
