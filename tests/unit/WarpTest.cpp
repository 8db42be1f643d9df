#include "dsp/Warp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

using veltra::dsp::BlockContext;
using veltra::dsp::Warp;

namespace
{
constexpr int blockSize = 512;

// Index order: mode, stages, rate, depth, fb, center, width, mix, invert.
constexpr float defaults[9] = { 0.0f, 1.0f, 0.35f, 0.6f, 0.35f, 0.45f, 0.5f, 0.5f, 0.0f };
constexpr float minima[9] = { 0.0f, 0.0f, 0.05f, 0.0f, -0.95f, 0.0f, 0.0f, 0.0f, 0.0f };
constexpr float maxima[9] = { 1.0f, 2.0f, 8.0f, 1.0f, 0.95f, 1.0f, 1.0f, 1.0f, 1.0f };

struct Stereo
{
    std::vector<float> l, r;
};

Stereo noise (int n, float amplitude, uint32_t seed = 777u)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        s.l[(size_t) i] = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        seed = seed * 1664525u + 1013904223u;
        s.r[(size_t) i] = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return s;
}

Stereo silence (int n)
{
    return { std::vector<float> ((size_t) n, 0.0f), std::vector<float> ((size_t) n, 0.0f) };
}

Stereo impulse (int n, float amplitude = 1.0f)
{
    Stereo s = silence (n);
    s.l[0] = s.r[0] = amplitude;
    return s;
}

struct Fixture
{
    Warp m;
    double fs;

    explicit Fixture (double sampleRate, float mode = 0.0f) : fs (sampleRate)
    {
        std::copy (std::begin (defaults), std::end (defaults), m.params);
        m.params[0] = mode;
        m.prepare (fs, blockSize);
    }

    Stereo process (Stereo s)
    {
        BlockContext ctx;
        ctx.sampleRate = fs;
        const int n = (int) s.l.size();
        for (int i = 0; i < n; i += blockSize)
        {
            ctx.numSamples = std::min (blockSize, n - i);
            m.process (s.l.data() + i, s.r.data() + i, ctx);
        }
        return s;
    }
};

float peak (const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}

size_t argPeak (const std::vector<float>& v, size_t from)
{
    size_t best = from;
    for (size_t i = from; i < v.size(); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}

bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.l.size(); ++i)
        if (! std::isfinite (s.l[i]) || ! std::isfinite (s.r[i]))
            return false;
    return true;
}

// Wet signal alone, from two identical runs with the polarity flipped: (0.5x + w) - (0.5x - w) = 2w.
std::vector<float> wetImpulseResponse (Fixture& plain, Fixture& inverted, int n)
{
    plain.m.params[7] = inverted.m.params[7] = 1.0f;
    plain.m.params[8] = 0.0f;
    inverted.m.params[8] = 1.0f;
    const Stereo a = plain.process (impulse (n));
    const Stereo b = inverted.process (impulse (n));
    std::vector<float> w ((size_t) n);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = 0.5f * (a.l[i] - b.l[i]);
    return w;
}

float magnitudeAt (const std::vector<float>& h, double hz, double fs)
{
    std::complex<double> sum;
    const double omega = 2.0 * 3.141592653589793 * hz / fs;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -omega * (double) n);
    return (float) std::abs (sum);
}
} // namespace

class WarpModes : public ::testing::TestWithParam<float> {};

TEST_P (WarpModes, MixZeroPassesDryButKeepsRunning)
{
    Fixture f (48000.0, GetParam());
    f.m.params[4] = 0.9f;
    f.m.params[7] = 0.0f;
    f.m.params[8] = 1.0f;
    const Stereo in = noise (9000, 0.8f);
    const Stereo out = f.process (in);
    EXPECT_EQ (out.l, in.l);
    EXPECT_EQ (out.r, in.r);

    // The effect ran underneath: turning the mix up reveals its tail.
    f.m.params[7] = 1.0f;
    EXPECT_GT (peak (f.process (silence (1000)).l), 1.0e-4f);
}

TEST_P (WarpModes, ResetClearsTails)
{
    Fixture f (48000.0, GetParam());
    f.m.params[4] = 0.9f;
    f.m.params[7] = 1.0f;
    f.process (noise (4800, 0.8f));

    Fixture copy = f;
    ASSERT_GT (peak (copy.process (silence (1000)).l), 1.0e-4f);

    f.m.reset();
    const Stereo out = f.process (silence (2000));
    EXPECT_EQ (peak (out.l), 0.0f);
    EXPECT_EQ (peak (out.r), 0.0f);
}

TEST_P (WarpModes, InvertFlipsOnlyTheWetSignal)
{
    Fixture plain (48000.0, GetParam());
    Fixture inverted (48000.0, GetParam());
    plain.m.params[7] = inverted.m.params[7] = 1.0f;
    inverted.m.params[8] = 1.0f;
    const Stereo in = noise (4800, 0.5f);
    const Stereo a = plain.process (in);
    const Stereo b = inverted.process (in);
    float wet = 0.0f;
    for (size_t i = 0; i < in.l.size(); ++i)
    {
        // 0.5 dry + wet and 0.5 dry - wet add up to the dry signal.
        EXPECT_NEAR (a.l[i] + b.l[i], in.l[i], 1.0e-5f);
        EXPECT_NEAR (a.r[i] + b.r[i], in.r[i], 1.0e-5f);
        wet = std::max (wet, std::abs (a.l[i] - b.l[i]));
    }
    EXPECT_GT (wet, 0.1f);
}

TEST_P (WarpModes, WidthZeroKeepsChannelsAlike)
{
    Fixture f (48000.0, GetParam());
    f.m.params[6] = 0.0f;
    Stereo in = noise (6000, 0.5f);
    in.r = in.l;
    const Stereo same = f.process (in);
    EXPECT_EQ (same.l, same.r);

    Fixture g (48000.0, GetParam());
    g.m.params[6] = 1.0f;
    const Stereo apart = g.process (in);
    EXPECT_NE (apart.l, apart.r);
}

INSTANTIATE_TEST_SUITE_P (PhaserAndFlanger, WarpModes, ::testing::Values (0.0f, 1.0f));

// With no feedback and a fixed corner the phaser's wet path is a chain of first-order all-passes:
// flat magnitude, and a low-frequency group delay of stages / tan(pi fc / fs) samples, with the
// corner fc = 180 * 12^center Hz.
struct PhaserCase
{
    double fs;
    float stages, center;
    int numStages;
    double cornerHz;
};

class WarpPhaser : public ::testing::TestWithParam<PhaserCase> {};

TEST_P (WarpPhaser, AllPassChainWithoutFeedback)
{
    const auto c = GetParam();
    Fixture plain (c.fs), inverted (c.fs);
    for (Fixture* f : { &plain, &inverted })
    {
        f->m.params[1] = c.stages;
        f->m.params[3] = 0.0f;
        f->m.params[4] = 0.0f;
        f->m.params[5] = c.center;
    }
    const auto w = wetImpulseResponse (plain, inverted, 16384);

    double energy = 0.0, moment = 0.0;
    for (size_t n = 0; n < w.size(); ++n)
    {
        energy += (double) w[n] * w[n];
        moment += (double) n * w[n];
    }
    EXPECT_NEAR (energy, 1.0, 1.0e-3);
    for (double hz : { 50.0, 500.0, 2000.0, 8000.0, 0.45 * c.fs })
        EXPECT_NEAR (magnitudeAt (w, hz, c.fs), 1.0f, 2.0e-3f) << hz << " Hz";

    const double groupDelay = c.numStages / std::tan (3.141592653589793 * c.cornerHz / c.fs);
    EXPECT_NEAR (moment, groupDelay, 0.01 * groupDelay);
}

INSTANTIATE_TEST_SUITE_P (StagesAndCorners, WarpPhaser, ::testing::Values (
    PhaserCase { 48000.0, 0.0f, 1.0f, 4, 2160.0 },
    PhaserCase { 48000.0, 1.0f, 1.0f, 8, 2160.0 },
    PhaserCase { 48000.0, 2.0f, 1.0f, 12, 2160.0 },
    PhaserCase { 96000.0, 2.0f, 0.5f, 12, 623.53829 },
    PhaserCase { 44100.0, 0.0f, 0.0f, 4, 180.0 }));

TEST (Warp, PhaserFeedbackColoursTheWetSignal)
{
    Fixture plain (48000.0), inverted (48000.0);
    for (Fixture* f : { &plain, &inverted })
    {
        f->m.params[3] = 0.0f;
        f->m.params[4] = -0.6f;
    }
    const auto w = wetImpulseResponse (plain, inverted, 16384);
    float lo = 1.0e9f, hi = 0.0f;
    for (double hz = 100.0; hz < 20000.0; hz *= 1.1)
    {
        lo = std::min (lo, magnitudeAt (w, hz, 48000.0));
        hi = std::max (hi, magnitudeAt (w, hz, 48000.0));
    }
    // 1 / (1 -+ 0.6): peaks of 2.5 and dips of 0.625.
    EXPECT_NEAR (hi, 2.5f, 0.1f);
    EXPECT_NEAR (lo, 0.625f, 0.05f);
}

// Flanger at depth 0: the delay is (2 * center + 0.25) ms, read before the write, so the first
// echo of an impulse comes one sample later; the second carries the fed-back level held to 1.5.
struct FlangerCase
{
    double fs;
    float center, fb, amplitude;
    size_t delaySamples;
    float secondEcho;
};

class WarpFlanger : public ::testing::TestWithParam<FlangerCase> {};

TEST_P (WarpFlanger, EchoesAtCentreDelay)
{
    const auto c = GetParam();
    Fixture f (c.fs, 1.0f);
    f.m.params[3] = 0.0f;
    f.m.params[4] = c.fb;
    f.m.params[5] = c.center;
    f.m.params[7] = 1.0f;
    const size_t first = c.delaySamples + 1;
    const Stereo out = f.process (impulse ((int) (2 * first + 8), c.amplitude));

    EXPECT_FLOAT_EQ (out.l[0], 0.5f * c.amplitude);
    EXPECT_LT (peak (out.l, 1, first), 1.0e-4f);
    EXPECT_NEAR (out.l[first], c.amplitude, 1.0e-3f);
    EXPECT_LT (peak (out.l, first + 1, 2 * first), 1.0e-3f);
    EXPECT_NEAR (out.l[2 * first], c.secondEcho, 1.0e-3f);
    EXPECT_EQ (out.l, out.r);
}

INSTANTIATE_TEST_SUITE_P (Delays, WarpFlanger, ::testing::Values (
    FlangerCase { 48000.0, 1.0f, 0.5f, 1.0f, 108, 0.5f },      // 2.25 ms
    FlangerCase { 96000.0, 0.5f, -0.5f, 1.0f, 120, -0.5f },    // 1.25 ms, negative feedback
    FlangerCase { 192000.0, 0.0f, 0.95f, 4.0f, 48, 1.5f },     // 0.25 ms, fed-back level held
    FlangerCase { 48000.0, 0.0f, -0.95f, 4.0f, 12, -1.5f }));

// Full flanger depth from a quarter cycle into the LFO: the left delay is at its longest, 4.75 ms;
// the right channel's LFO runs width * half a cycle later.
struct OffsetCase
{
    float width;
    size_t rightDelay;
};

class WarpStereoOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P (WarpStereoOffset, RightLfoLagsByWidth)
{
    const auto c = GetParam();
    Fixture f (48000.0, 1.0f);
    f.m.params[3] = 1.0f;
    f.m.params[4] = 0.0f;
    f.m.params[5] = 0.0f;
    f.m.params[6] = c.width;
    f.m.params[7] = 1.0f;
    f.m.params[2] = 5.0f;
    f.process (silence (2400));  // a quarter cycle at 5 Hz
    f.m.params[2] = 0.05f;

    const Stereo out = f.process (impulse (400));
    EXPECT_NEAR ((double) argPeak (out.l, 1), 229.0, 1.0);
    EXPECT_NEAR ((double) argPeak (out.r, 1), (double) c.rightDelay + 1.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Widths, WarpStereoOffset, ::testing::Values (
    OffsetCase { 0.0f, 228 },    // in step
    OffsetCase { 0.5f, 120 },    // 90 degrees: mid sweep, 2.5 ms
    OffsetCase { 1.0f, 12 }));   // 180 degrees: shortest, 0.25 ms

// At low rates the widest sweep would carry the phaser's corner past half the sample rate.
class WarpLowRate : public ::testing::TestWithParam<double> {};

TEST_P (WarpLowRate, PhaserStaysStableAtTopOfSweep)
{
    const double fs = GetParam();
    for (float fb : { 0.0f, 0.95f, -0.95f })
    {
        Fixture f (fs);
        f.m.params[1] = 2.0f;
        f.m.params[2] = 8.0f;
        f.m.params[3] = 1.0f;
        f.m.params[4] = fb;
        f.m.params[5] = 1.0f;
        f.m.params[7] = 1.0f;
        const Stereo out = f.process (noise ((int) (2.0 * fs), 0.5f));
        ASSERT_TRUE (allFinite (out)) << fb;
        EXPECT_LT (std::max (peak (out.l), peak (out.r)), 50.0f) << fb;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, WarpLowRate, ::testing::Values (22050.0, 32000.0));

class WarpExtremes : public ::testing::TestWithParam<double> {};

TEST_P (WarpExtremes, StaysFiniteAndBounded)
{
    const double fs = GetParam();
    const Stereo in = noise ((int) (0.2 * fs), 0.5f);

    auto check = [&] (const float* values, float mode, const char* what, int k)
    {
        Fixture f (fs);
        std::copy (values, values + 9, f.m.params);
        f.m.params[0] = mode;
        const Stereo out = f.process (in);
        ASSERT_TRUE (allFinite (out)) << what << " " << k << " mode " << mode;
        EXPECT_LT (std::max (peak (out.l), peak (out.r)), 50.0f) << what << " " << k << " mode " << mode;
        EXPECT_TRUE (std::isfinite (f.m.level));
    };

    for (float mode : { 0.0f, 1.0f })
    {
        for (int k = 1; k < 9; ++k)
        {
            float p[9];
            std::copy (std::begin (defaults), std::end (defaults), p);
            p[k] = minima[k];
            check (p, mode, "min", k);
            p[k] = maxima[k];
            check (p, mode, "max", k);
        }
        check (minima, mode, "all min", -1);
        check (maxima, mode, "all max", -1);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, WarpExtremes, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST (Warp, ThirtySecondsAtFullFeedbackStayBounded)
{
    Fixture f (48000.0);
    std::copy (std::begin (maxima), std::end (maxima), f.m.params);
    f.m.params[0] = 0.0f;  // phaser: its resonance is not held by any clamp
    const Stereo out = f.process (noise (30 * 48000, 0.5f));
    ASSERT_TRUE (allFinite (out));
    EXPECT_LT (std::max (peak (out.l), peak (out.r)), 50.0f);
}
