// Every routine of dsp/FastMath.h against a long double reference over the range its comment states, to the
// accuracy its comment states: a table of cases, one row per routine, each swept densely through the floats
// of its range (from the smallest magnitudes to the largest, both signs where the range has them).
#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

using namespace veltra::dsp;

namespace
{
using Exact = long double;
constexpr Exact piExact = 3.141592653589793238462643383279502884L;

// The floats of [low, high] in order, by their bit patterns read as signed magnitudes.
int64_t orderOf (float x) { return x < 0.0f ? -(int64_t) (bitsOf (x) & 0x7fffffff) : (int64_t) bitsOf (x); }
float floatAtOrder (int64_t k)
{
    return k < 0 ? floatOf ((int32_t) (-k) | (int32_t) 0x80000000) : floatOf ((int32_t) k);
}

// About `count` floats spread evenly in order through [low, high], both ends among them.
template <typename Check>
void forFloatsIn (float low, float high, int64_t count, Check check)
{
    const int64_t first = orderOf (low), last = orderOf (high);
    const int64_t stride = std::max<int64_t> (1, (last - first) / count);
    for (int64_t k = first; k < last; k += stride)
        check (floatAtOrder (k));
    check (high);
}

// The spacing of floats at the exact value's magnitude (that of the smallest subnormals below the normals).
Exact ulpAt (Exact e)
{
    e = std::fabs (e);
    if (e < (Exact) std::numeric_limits<float>::min())
        return (Exact) std::numeric_limits<float>::denorm_min();
    int exponent;
    std::frexp (e, &exponent);
    return std::ldexp ((Exact) 1, exponent - 24);
}

Exact sinOfHalfTurns (Exact x)   // sin(pi x), with the whole turns taken off exactly first
{
    const Exact k = std::nearbyint (x);
    const Exact s = std::sin (piExact * (x - k));
    return std::fmod (k, (Exact) 2) != 0 ? -s : s;
}

float sinePart (float x)
{
    float s, c;
    sinCosNear (x, s, c);
    return s;
}

float cosinePart (float x)
{
    float s, c;
    sinCosNear (x, s, c);
    return c;
}

struct MathCase
{
    const char* name;
    float (*fast) (float);
    Exact (*exact) (Exact);
    float low, high;   // the stated range
    double ulps;       // the stated bound, in units in the last place of the exact value; 0 when none is stated
    double absolute;   // the stated bound on the difference; 0 when none is stated
    bool nearest;      // the float nearest the exact value, but for a near-tie now and then
    int64_t count;     // floats tried
};

const MathCase mathCases[] = {
    { "poly::sinPiCore", [] (float x) { return poly::sinPiCore (x); }, [] (Exact x) { return std::sin (piExact * x); },
      -0.5f, 0.5f, 4.0, 2.2e-7, false, 1000000 },
    { "poly::cosPiCore", [] (float x) { return poly::cosPiCore (x); }, [] (Exact x) { return std::cos (piExact * x); },
      -0.5f, 0.5f, 0.0, 1.5e-7, false, 1000000 },
    { "poly::sinPi", poly::sinPi, sinOfHalfTurns, -4194304.0f, 4194304.0f, 0.0, 2.2e-7, false, 1000000 },
    { "poly::sinRadians", poly::sinRadians, [] (Exact x) { return std::sin (x); }, -6400.0f, 6400.0f, 0.0, 9.0e-8,
      false, 1000000 },
    { "poly::log2", poly::log2, [] (Exact x) { return std::log2 (x); }, std::numeric_limits<float>::min(),
      std::numeric_limits<float>::max(), 3.0, 0.0, false, 1000000 },
    { "poly::exp2", poly::exp2, [] (Exact x) { return std::exp2 (x); }, -125.99f, 125.99f, 1.2, 0.0, false, 1000000 },
    { "sinNear", sinNear, [] (Exact x) { return std::sin (x); }, -1.0e5f, 1.0e5f, 0.5, 0.0, true, 5000000 },
    { "sinCosNear, sine", sinePart, [] (Exact x) { return std::sin (x); }, -1.0e5f, 1.0e5f, 0.5, 0.0, true, 1000000 },
    { "sinCosNear, cosine", cosinePart, [] (Exact x) { return std::cos (x); }, -1.0e5f, 1.0e5f, 0.5, 0.0, true,
      1000000 },
    { "tanNear", tanNear, [] (Exact x) { return std::tan (x); }, 0.0f, 1.45f, 0.5, 0.0, true, 1000000 },
};

class FastMath : public ::testing::TestWithParam<MathCase>
{
};

TEST_P (FastMath, KeepsItsStatedAccuracyOverItsRange)
{
    const MathCase& c = GetParam();
    double worstUlps = 0.0, worstAbsolute = 0.0;
    float worstUlpsAt = 0.0f, worstAbsoluteAt = 0.0f;
    int64_t tried = 0, notNearest = 0;
    forFloatsIn (c.low, c.high, c.count, [&] (float x)
    {
        const float got = c.fast (x);
        const Exact exact = c.exact ((Exact) x);
        const Exact difference = std::fabs ((Exact) got - exact);
        ++tried;
        if (got != (float) exact)
            ++notNearest;
        if ((double) (difference / ulpAt (exact)) > worstUlps)
        {
            worstUlps = (double) (difference / ulpAt (exact));
            worstUlpsAt = x;
        }
        if ((double) difference > worstAbsolute)
        {
            worstAbsolute = (double) difference;
            worstAbsoluteAt = x;
        }
    });

    std::printf ("[ accuracy ] %-20s worst %.3f ulp at %.9g, worst %.3g at %.9g, %lld of %lld not the nearest float\n",
                 c.name, worstUlps, (double) worstUlpsAt, worstAbsolute, (double) worstAbsoluteAt,
                 (long long) notNearest, (long long) tried);
    EXPECT_GT (tried, c.count / 2);
    if (c.ulps > 0.0)
        EXPECT_LE (worstUlps, c.ulps + 1.0e-6) << c.name << " at " << worstUlpsAt;
    if (c.absolute > 0.0)
        EXPECT_LE (worstAbsolute, c.absolute) << c.name << " at " << worstAbsoluteAt;
    if (c.nearest)
        EXPECT_LE (notNearest, std::max<int64_t> (2, tried / 1000000)) << c.name << ", of " << tried;
}

INSTANTIATE_TEST_SUITE_P (EveryRoutine, FastMath, ::testing::ValuesIn (mathCases),
                          [] (const ::testing::TestParamInfo<MathCase>& info)
                          {
                              std::string name;
                              for (const char* p = info.param.name; *p != 0; ++p)
                                  if (std::isalnum ((unsigned char) *p))
                                      name += *p;
                              return name;
                          });

// The sines keep the sign of the argument and a tiny argument as it is; a quarter turn gives exactly 1.
TEST (FastMath, SinesKeepTheSignAndTheZeros)
{
    using Sine = float (*) (float);
    for (Sine sine : { Sine (sinNear), Sine (sinePart), Sine (poly::sinRadians) })
    {
        EXPECT_EQ (sine (0.0f), 0.0f);
        EXPECT_EQ (sine (1.0e-20f), 1.0e-20f);
        EXPECT_EQ (sine (-1.0e-20f), -1.0e-20f);
        EXPECT_EQ (sine (1.5707964f), 1.0f);
        EXPECT_EQ (sine (-1.5707964f), -1.0f);
        EXPECT_LT (sine (3.1415927f), 0.0f);   // the float just above pi
        EXPECT_GT (sine (3.1415925f), 0.0f);
    }
    EXPECT_EQ (sinNear (twoPi), (float) std::sin ((Exact) twoPi));   // 2 pi as a modulation angle reaches it
    EXPECT_EQ (poly::sinPi (0.5f), 1.0f);
    EXPECT_EQ (poly::sinPi (-7.0f), 0.0f);
    EXPECT_EQ (poly::cosPiCore (0.0f), 1.0f);
}

// roundHalfEven is the library's rounding (halves to even) below 2^22; magnitudeBits orders samples as their
// magnitudes do, with infinities and NaNs above every finite value.
TEST (FastMath, RoundingAndMagnitudeBits)
{
    forFloatsIn (-4194303.5f, 4194303.5f, 1000000,
                 [] (float x) { ASSERT_EQ (roundHalfEven (x), std::nearbyint (x)) << x; });
    for (float half : { 0.5f, 1.5f, 2.5f, -2.5f, 4194302.5f })
        EXPECT_EQ (roundHalfEven (half), std::nearbyint (half));

    const float inf = std::numeric_limits<float>::infinity();
    const float ordered[] = { 0.0f, 1.0e-45f, 1.0e-38f, 0.5f, 0.9f, 1.0f, 3.4e38f, inf,
                              std::numeric_limits<float>::quiet_NaN() };
    for (size_t i = 0; i + 1 < std::size (ordered); ++i)
    {
        EXPECT_LT (magnitudeBits (ordered[i]), magnitudeBits (ordered[i + 1])) << ordered[i];
        EXPECT_EQ (magnitudeBits (-ordered[i]), magnitudeBits (ordered[i]));
    }
    EXPECT_EQ (floatOf (bitsOf (-0.75f)), -0.75f);
}
} // namespace
