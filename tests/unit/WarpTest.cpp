#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Warp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace veltra::test;
using veltra::dsp::Warp;

namespace
{
struct Fixture
{
    Warp m;
    double fs;

    explicit Fixture (double sampleRate, float mode = 0.0f) : fs (sampleRate)
    {
        setParams (m, veltra::ModuleId::Warp, Column::defaults);
        m.params[Warp::mode] = mode;
        m.prepare (fs, 512);
    }

    Stereo process (Stereo s) { return run (m, std::move (s), fs); }
};

Stereo warpNoise (size_t n, float amplitude) { return noise (n, amplitude, 777u); }

size_t argPeak (const std::vector<float>& v, size_t from)
{
    size_t best = from;
    for (size_t i = from; i < v.size(); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}

// Wet signal alone, from two identical runs with the polarity flipped: (0.5x + w) - (0.5x - w) = 2w.
std::vector<float> wetImpulseResponse (Fixture& plain, Fixture& inverted, size_t n)
{
    plain.m.params[Warp::mix] = inverted.m.params[Warp::mix] = 1.0f;
    plain.m.params[Warp::invert] = 0.0f;
    inverted.m.params[Warp::invert] = 1.0f;
    const Stereo a = plain.process (impulse (n));
    const Stereo b = inverted.process (impulse (n));
    std::vector<float> w (n);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = 0.5f * (a.left[i] - b.left[i]);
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

// At mix 0 the effect still runs underneath: turning the mix up reveals its tail.
TEST_P (WarpModes, MixZeroKeepsTheEffectRunning)
{
    Fixture f (48000.0, GetParam());
    f.m.params[Warp::feedbackGain] = 0.9f;
    f.m.params[Warp::mix] = 0.0f;
    f.m.params[Warp::invert] = 1.0f;
    f.process (warpNoise (9000, 0.8f));
    f.m.params[Warp::mix] = 1.0f;
    EXPECT_GT (peak (f.process (Stereo (1000)).left), 1.0e-4f);
}

TEST_P (WarpModes, InvertFlipsOnlyTheWetSignal)
{
    Fixture plain (48000.0, GetParam());
    Fixture inverted (48000.0, GetParam());
    plain.m.params[Warp::mix] = inverted.m.params[Warp::mix] = 1.0f;
    inverted.m.params[Warp::invert] = 1.0f;
    const Stereo in = warpNoise (4800, 0.5f);
    const Stereo a = plain.process (in);
    const Stereo b = inverted.process (in);
    float wet = 0.0f;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        // 0.5 dry + wet and 0.5 dry - wet add up to the dry signal.
        EXPECT_NEAR (a.left[i] + b.left[i], in.left[i], 1.0e-5f);
        EXPECT_NEAR (a.right[i] + b.right[i], in.right[i], 1.0e-5f);
        wet = std::max (wet, std::abs (a.left[i] - b.left[i]));
    }
    EXPECT_GT (wet, 0.1f);
}

TEST_P (WarpModes, WidthZeroKeepsChannelsAlike)
{
    Fixture f (48000.0, GetParam());
    f.m.params[Warp::width] = 0.0f;
    Stereo in = warpNoise (6000, 0.5f);
    in.right = in.left;
    const Stereo same = f.process (in);
    EXPECT_EQ (same.left, same.right);

    Fixture g (48000.0, GetParam());
    g.m.params[Warp::width] = 1.0f;
    const Stereo apart = g.process (in);
    EXPECT_NE (apart.left, apart.right);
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
        f->m.params[Warp::stages] = c.stages;
        f->m.params[Warp::depth] = 0.0f;
        f->m.params[Warp::feedbackGain] = 0.0f;
        f->m.params[Warp::centre] = c.center;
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
        f->m.params[Warp::depth] = 0.0f;
        f->m.params[Warp::feedbackGain] = -0.6f;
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
    f.m.params[Warp::depth] = 0.0f;
    f.m.params[Warp::feedbackGain] = c.fb;
    f.m.params[Warp::centre] = c.center;
    f.m.params[Warp::mix] = 1.0f;
    const size_t first = c.delaySamples + 1;
    const Stereo out = f.process (impulse (2 * first + 8, c.amplitude));

    EXPECT_FLOAT_EQ (out.left[0], 0.5f * c.amplitude);
    EXPECT_LT (peak (out.left, 1, first), 1.0e-4f);
    EXPECT_NEAR (out.left[first], c.amplitude, 1.0e-3f);
    EXPECT_LT (peak (out.left, first + 1, 2 * first), 1.0e-3f);
    EXPECT_NEAR (out.left[2 * first], c.secondEcho, 1.0e-3f);
    EXPECT_EQ (out.left, out.right);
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
    f.m.params[Warp::depth] = 1.0f;
    f.m.params[Warp::feedbackGain] = 0.0f;
    f.m.params[Warp::centre] = 0.0f;
    f.m.params[Warp::width] = c.width;
    f.m.params[Warp::mix] = 1.0f;
    f.m.params[Warp::rateHz] = 5.0f;
    f.process (Stereo (2400));  // a quarter cycle at 5 Hz
    f.m.params[Warp::rateHz] = 0.05f;

    const Stereo out = f.process (impulse (400));
    EXPECT_NEAR ((double) argPeak (out.left, 1), 229.0, 1.0);
    EXPECT_NEAR ((double) argPeak (out.right, 1), (double) c.rightDelay + 1.0, 1.0);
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
        f.m.params[Warp::stages] = 2.0f;
        f.m.params[Warp::rateHz] = 8.0f;
        f.m.params[Warp::depth] = 1.0f;
        f.m.params[Warp::feedbackGain] = fb;
        f.m.params[Warp::centre] = 1.0f;
        f.m.params[Warp::mix] = 1.0f;
        const Stereo out = f.process (warpNoise ((size_t) (2.0 * fs), 0.5f));
        ASSERT_TRUE (allFinite (out)) << fb;
        EXPECT_LT (std::max (peak (out.left), peak (out.right)), 50.0f) << fb;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, WarpLowRate, ::testing::Values (22050.0, 32000.0));
