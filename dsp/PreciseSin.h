#pragma once

#include <cstdint>
#include <cstring>

namespace veltra::dsp
{
// sin(x) rounded to float: worked in double, so that it is the float nearest the exact value (std::sin of
// a float, in the maths libraries, is within about half a unit of the last place and now and then the
// float on the other side). For |x| up to 1e5. No branches, no tables, inline: a loop of these over an
// array vectorises, where a library call per sample does not.
inline float preciseSin (float x) noexcept
{
    const double xd = (double) x;

    // q, the nearest whole number to x / pi: adding 1.5 * 2^52 rounds it and leaves it in the low bits.
    const double shifted = xd * 0.31830988618379067 + 6755399441055744.0;
    const double q = shifted - 6755399441055744.0;
    std::uint64_t qBits;
    std::memcpy (&qBits, &shifted, sizeof (qBits));

    // r = x - q pi in two steps; the first part of pi has 33 bits, so q times it is exact.
    const double r = (xd - q * 3.14159265346825122833) - q * 1.21542010130123844986e-10;

    // Taylor series to r^19 on |r| <= pi / 2: within 3e-16 of sin(r).
    const double r2 = r * r;
    const double s = r + r * r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0
                         + r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0
                         + r2 * (1.0 / 355687428096000.0 + r2 * (-1.0 / 121645100408832000.0)))))))));

    // sin(x) = (-1)^q sin(r): the sign bit flips with the lowest bit of q.
    std::uint64_t sBits;
    std::memcpy (&sBits, &s, sizeof (sBits));
    sBits ^= qBits << 63;
    double v;
    std::memcpy (&v, &sBits, sizeof (v));
    return (float) v;
}
} // namespace veltra::dsp
