// The master section's four-lane filter pass must give exactly the output and the filter states of the scalar
// filters it stands for, for every piece length, with the state carried from piece to piece.
#include "processor/MasterFilterPipe.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace veltra;
using Biquad = VeltraProcessor::Biquad;

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = d (rng);
    return v;
}

Biquad biquad (float b0, float b1, float b2, float a1, float a2)
{
    Biquad f;
    f.b0 = b0, f.b1 = b1, f.b2 = b2, f.a1 = a1, f.a2 = a2;
    return f;
}

constexpr int pieceLengths[] = { 1, 2, 3, 7, 64, 511, 1024 };
} // namespace

TEST (MasterFilterPipe, TiltPairMatchesTheScalarFiltersToTheBit)
{
    // A low shelf and a high shelf as the tilt makes them (poles near 1), different per channel.
    Biquad scalar[4] = { biquad (0.9962f, -1.9505f, 0.9549f, -1.9508f, 0.9508f),
                         biquad (1.0041f, -1.9480f, 0.9470f, -1.9500f, 0.9491f),
                         biquad (1.0712f, -1.3870f, 0.4917f, -1.2731f, 0.4490f),
                         biquad (0.9333f, -1.2100f, 0.4300f, -1.3001f, 0.4534f) };
    Biquad piped[4] = { scalar[0], scalar[1], scalar[2], scalar[3] };
    Biquad* const filters[4] = { &piped[0], &piped[1], &piped[2], &piped[3] };

    unsigned seed = 1;
    for (int n : pieceLengths)
    {
        auto l = noise (n, seed++), r = noise (n, seed++);
        auto expectL = l, expectR = r;
        for (int j = 0; j < n; ++j)
        {
            expectL[(size_t) j] = scalar[2].process (scalar[0].process (expectL[(size_t) j]));
            expectR[(size_t) j] = scalar[3].process (scalar[1].process (expectR[(size_t) j]));
        }
        masterpipe::runBiquads (filters, l.data(), r.data(), n);

        ASSERT_EQ (l, expectL) << "piece of " << n;
        ASSERT_EQ (r, expectR) << "piece of " << n;
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ (piped[i].z1, scalar[i].z1) << "filter " << i << ", piece of " << n;
            ASSERT_EQ (piped[i].z2, scalar[i].z2) << "filter " << i << ", piece of " << n;
        }
    }
}

TEST (MasterFilterPipe, CutPairMatchesTheScalarFiltersToTheBit)
{
    const float cutoffs[4] = { 20.0f * std::pow (30.0f, 0.2f), 35.0f, 20000.0f * std::pow (0.1f, 0.2f), 9000.0f };
    dsp::Svf scalar[4], piped[4];
    for (int i = 0; i < 4; ++i)
    {
        scalar[i].setCoefficients (cutoffs[i], 0.707f, 48000.0);
        piped[i] = scalar[i];
    }
    dsp::Svf* const filters[4] = { &piped[0], &piped[1], &piped[2], &piped[3] };

    unsigned seed = 100;
    for (int n : pieceLengths)
    {
        auto l = noise (n, seed++), r = noise (n, seed++);
        auto expectL = l, expectR = r;
        for (int j = 0; j < n; ++j)
        {
            expectL[(size_t) j] = scalar[2].process (scalar[0].process (expectL[(size_t) j]).high).low;
            expectR[(size_t) j] = scalar[3].process (scalar[1].process (expectR[(size_t) j]).high).low;
        }
        masterpipe::runCuts (filters, l.data(), r.data(), n);

        ASSERT_EQ (l, expectL) << "piece of " << n;
        ASSERT_EQ (r, expectR) << "piece of " << n;
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ (piped[i].s1, scalar[i].s1) << "filter " << i << ", piece of " << n;
            ASSERT_EQ (piped[i].s2, scalar[i].s2) << "filter " << i << ", piece of " << n;
        }
    }
}
