#include "dsp/PreciseSin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using veltra::dsp::preciseSin;

namespace
{
float fromBits (uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

// Against the double sine rounded to float, over a dense sweep of the floats of -8 .. 8 and a sparse one up
// to 1e5: equal, but for the rare value whose double result rounds the other way (at most one unit).
TEST (PreciseSin, IsTheSineRoundedToFloat)
{
    int compared = 0, differing = 0;
    auto check = [&] (float x)
    {
        const float expected = (float) std::sin ((double) x);
        const float got = preciseSin (x);
        ++compared;
        if (got != expected)
        {
            ++differing;
            EXPECT_LE (std::abs (got - expected), std::abs (std::nextafter (expected, 2.0f) - expected)) << x;
        }
    };
    for (uint32_t bits = 0; fromBits (bits) <= 8.0f; bits += 397)
    {
        check (fromBits (bits));
        check (-fromBits (bits));
    }
    for (float x = 8.0f; x < 1.0e5f; x *= 1.0001f)
        check (x);

    EXPECT_GT (compared, 5000000);
    EXPECT_LE (differing, 2) << "of " << compared;
}

TEST (PreciseSin, KeepsTheSignAndTheZeros)
{
    EXPECT_EQ (preciseSin (0.0f), 0.0f);
    EXPECT_EQ (preciseSin (1.0e-20f), 1.0e-20f);
    EXPECT_EQ (preciseSin (-1.0e-20f), -1.0e-20f);
    EXPECT_EQ (preciseSin (1.5707964f), 1.0f);
    EXPECT_EQ (preciseSin (-1.5707964f), -1.0f);
    EXPECT_LT (preciseSin (3.1415927f), 0.0f);   // the float just above pi
    EXPECT_GT (preciseSin (3.1415925f), 0.0f);
    EXPECT_EQ (preciseSin (6.2831855f), (float) std::sin ((double) 6.2831855f));   // 2 pi as the modulation argument reaches it
}
} // namespace
