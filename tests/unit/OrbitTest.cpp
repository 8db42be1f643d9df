#include "dsp/Orbit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using veltra::dsp::BlockContext;
using veltra::dsp::Orbit;

namespace
{
constexpr int blockSize = 512;

// Index order: voices, rate, depth, delay, fb, width, tone, mix, vintage.
constexpr float defaults[9] = { 1.0f, 0.6f, 0.45f, 12.0f, 0.1f, 0.7f, 12000.0f, 0.5f, 0.0f };
constexpr float minima[9] = { 0.0f, 0.05f, 0.0f, 5.0f, 0.0f, 0.0f, 2000.0f, 0.0f, 0.0f };
constexpr float maxima[9] = { 2.0f, 5.0f, 1.0f, 30.0f, 0.7f, 1.0f, 20000.0f, 1.0f, 1.0f };

struct Stereo
{
    std::vector<float> l, r;
};

Stereo noise (int n, float amplitude, uint32_t seed = 12345u)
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

Stereo constant (int n, float value)
{
    return { std::vector<float> ((size_t) n, value), std::vector<float> ((size_t) n, value) };
}

Stereo impulse (int n)
{
    Stereo s = constant (n, 0.0f);
    s.l[0] = s.r[0] = 1.0f;
    return s;
}

// Runs the signal through in blocks, in place.
void run (Orbit& m, double fs, Stereo& s)
{
    BlockContext ctx;
    ctx.sampleRate = fs;
    const int n = (int) s.l.size();
    for (int i = 0; i < n; i += blockSize)
    {
        ctx.numSamples = std::min (blockSize, n - i);
        m.process (s.l.data() + i, s.r.data() + i, ctx);
    }
}

struct Fixture
{
    Orbit m;
    double fs;

    explicit Fixture (double sampleRate) : fs (sampleRate)
    {
        std::copy (std::begin (defaults), std::end (defaults), m.params);
        m.prepare (fs, blockSize);
    }

    // A clean single-tap setting: wet only (plus half dry), no tone colour, no feedback.
    void plain()
    {
        m.params[2] = 0.0f;
        m.params[4] = 0.0f;
        m.params[6] = 20000.0f;
        m.params[7] = 1.0f;
    }

    Stereo process (Stereo s)
    {
        run (m, fs, s);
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

bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.l.size(); ++i)
        if (! std::isfinite (s.l[i]) || ! std::isfinite (s.r[i]))
            return false;
    return true;
}

float windowSum (const std::vector<float>& v, double centre)
{
    const int c = (int) std::lround (centre);
    float sum = 0.0f;
    for (int i = c - 2; i < c + 6; ++i)
        sum += v[(size_t) i];
    return sum;
}

// Moves a fresh module's LFO a quarter cycle on, then slows it to a crawl.
void primeQuarterCycle (Fixture& f)
{
    const float rate = f.m.params[1];
    f.m.params[1] = 5.0f;
    f.process (constant ((int) (f.fs / 20.0), 0.0f));
    f.m.params[1] = rate;
}
} // namespace

TEST (Orbit, MixZeroPassesDryUntouched)
{
    Fixture f (48000.0);
    f.m.params[4] = 0.7f;
    f.m.params[7] = 0.0f;
    f.m.params[8] = 1.0f;
    const Stereo in = noise (9000, 0.8f);
    const Stereo out = f.process (in);
    EXPECT_EQ (out.l, in.l);
    EXPECT_EQ (out.r, in.r);
}

TEST (Orbit, ResetClearsTails)
{
    Fixture f (48000.0);
    f.m.params[4] = 0.7f;
    f.m.params[7] = 1.0f;
    f.process (noise (4800, 0.8f));

    Orbit copy = f.m;
    Stereo tail = constant (2400, 0.0f);
    run (copy, f.fs, tail);
    ASSERT_GT (peak (tail.l), 1.0e-3f);

    f.m.reset();
    const Stereo out = f.process (constant (2400, 0.0f));
    EXPECT_EQ (peak (out.l), 0.0f);
    EXPECT_EQ (peak (out.r), 0.0f);
}

// With a fixed delay and mix 1 a constant input settles at 0.5 + G / (1 - fb G), G being the
// summed voice gains over the square root of the voice count.
struct DcCase
{
    float voices, width, fb, loopGain;
};

class OrbitDc : public ::testing::TestWithParam<DcCase> {};

TEST_P (OrbitDc, SettlesAtVoiceSumOverRootCount)
{
    const auto c = GetParam();
    Fixture f (48000.0);
    f.plain();
    f.m.params[0] = c.voices;
    f.m.params[3] = 5.0f;
    f.m.params[4] = c.fb;
    f.m.params[5] = c.width;
    const Stereo out = f.process (constant (24000, 1.0f));
    const float expected = 0.5f + c.loopGain / (1.0f - c.fb * c.loopGain);
    EXPECT_NEAR (out.l.back(), expected, 1.0e-3f);
    EXPECT_NEAR (out.r.back(), expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Voices, OrbitDc, ::testing::Values (
    DcCase { 0.0f, 0.0f, 0.0f, 1.4142136f },          // 2 voices, both full
    DcCase { 1.0f, 0.0f, 0.0f, 1.7320508f },          // 3 voices
    DcCase { 2.0f, 0.0f, 0.0f, 2.0f },                // 4 voices
    DcCase { 1.0f, 1.0f, 0.0f, 2.5f / 1.7320508f },   // far voice at half level
    DcCase { 2.0f, 1.0f, 0.0f, 3.3333333f / 2.0f },   // gains 1, 1, 5/6, 1/2
    DcCase { 0.0f, 0.0f, 0.1f, 1.4142136f },
    DcCase { 1.0f, 0.7f, 0.1f, 2.65f / 1.7320508f })); // the defaults

struct DelayCase
{
    double fs;
    float delayMs;
};

class OrbitDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P (OrbitDelay, TapSitsAtBaseDelayPlusOneSample)
{
    const auto c = GetParam();
    Fixture f (c.fs);
    f.plain();
    f.m.params[0] = 0.0f;
    f.m.params[3] = c.delayMs;
    f.m.params[5] = 0.0f;
    const double tap = c.delayMs * 0.001 * c.fs + 1.0;
    Stereo out = f.process (impulse ((int) tap + 64));
    out.l[0] -= 0.5f;  // the dry half

    EXPECT_LT (peak (out.l, 0, (size_t) tap - 2), 1.0e-6f);
    // The tone low-pass still smears the tap a little at high rates, hence the wide window.
    float sum = 0.0f;
    for (size_t i = (size_t) tap - 2; i < (size_t) tap + 40; ++i)
        sum += out.l[i];
    EXPECT_NEAR (sum, 1.4142136f, 2.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Rates, OrbitDelay, ::testing::Values (
    DelayCase { 44100.0, 5.0f }, DelayCase { 48000.0, 12.0f },
    DelayCase { 96000.0, 30.0f }, DelayCase { 192000.0, 30.0f }));

// Full depth at 48 kHz with a 5 ms base: delays run from 241 to 553 samples, 397 in the middle.
struct Tap
{
    double at;
    float weight;
};

struct VoiceCase
{
    float voices;
    bool quarterCycle;
    std::vector<Tap> taps;
};

class OrbitVoices : public ::testing::TestWithParam<VoiceCase> {};

TEST_P (OrbitVoices, VoicesSitAtEvenLfoPhases)
{
    const auto& c = GetParam();
    Fixture f (48000.0);
    f.plain();
    f.m.params[0] = c.voices;
    f.m.params[1] = 0.05f;
    f.m.params[2] = 1.0f;
    f.m.params[3] = 5.0f;
    f.m.params[5] = 0.0f;
    if (c.quarterCycle)
        primeQuarterCycle (f);

    Stereo out = f.process (impulse (700));
    out.l[0] -= 0.5f;
    out.r[0] -= 0.5f;
    float total = 0.0f;
    for (float v : out.l)
        total += v;

    float inTaps = 0.0f;
    for (const auto& t : c.taps)
    {
        const float w = windowSum (out.l, t.at);
        EXPECT_NEAR (w, t.weight, 0.02f) << "tap at " << t.at;
        inTaps += w;
    }
    EXPECT_NEAR (total, inTaps, 1.0e-3f);
    EXPECT_EQ (out.l, out.r);
}

INSTANTIATE_TEST_SUITE_P (Counts, OrbitVoices, ::testing::Values (
    // Two voices half a cycle apart: together at the middle, then at the two ends.
    VoiceCase { 0.0f, false, { { 397.0, 1.4142136f } } },
    VoiceCase { 0.0f, true, { { 553.0, 0.70710678f }, { 241.0, 0.70710678f } } },
    // Three voices a third apart: sin 0, sin 120, sin 240 degrees.
    VoiceCase { 1.0f, false, { { 397.0, 0.57735f }, { 532.1, 0.57735f }, { 261.9, 0.57735f } } },
    // Four voices a quarter apart.
    VoiceCase { 2.0f, false, { { 241.0, 0.5f }, { 397.0, 1.0f }, { 553.0, 0.5f } } }));

TEST (Orbit, WidthSpreadsVoicesAndShiftsRightLfo)
{
    Fixture f (48000.0);
    f.plain();
    f.m.params[0] = 0.0f;
    f.m.params[1] = 0.05f;
    f.m.params[2] = 1.0f;
    f.m.params[3] = 5.0f;
    f.m.params[5] = 1.0f;
    Stereo out = f.process (impulse (700));
    out.l[0] -= 0.5f;
    out.r[0] -= 0.5f;

    // Left: both voices at mid sweep, the right-hand one at half level.
    EXPECT_NEAR (windowSum (out.l, 397.0), 1.5f / 1.4142136f, 0.02f);
    // Right: a quarter cycle on, so the voices sit at the two ends; the left-hand one is halved.
    EXPECT_NEAR (windowSum (out.r, 553.0), 0.5f / 1.4142136f, 0.02f);
    EXPECT_NEAR (windowSum (out.r, 241.0), 1.0f / 1.4142136f, 0.02f);
}

TEST (Orbit, WidthZeroKeepsChannelsAlike)
{
    Fixture f (48000.0);
    f.m.params[5] = 0.0f;
    f.m.params[4] = 0.5f;
    Stereo in = noise (6000, 0.5f);
    in.r = in.l;
    const Stereo out = f.process (in);
    EXPECT_EQ (out.l, out.r);
}

struct ToneCase
{
    float tone;
    bool vintage;
};

Stereo toneRun (ToneCase c)
{
    Fixture f (48000.0);
    f.m.params[4] = 0.0f;
    f.m.params[6] = c.tone;
    f.m.params[7] = 1.0f;
    f.m.params[8] = c.vintage ? 1.0f : 0.0f;
    // Small enough for the vintage curve to stay linear.
    return f.process (noise (4800, 0.01f));
}

float maxDifference (const Stereo& a, const Stereo& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.l.size(); ++i)
        d = std::max ({ d, std::abs (a.l[i] - b.l[i]), std::abs (a.r[i] - b.r[i]) });
    return d;
}

TEST (Orbit, VintageCapsToneAt6500Hz)
{
    const Stereo capped = toneRun ({ 20000.0f, true });
    EXPECT_LT (maxDifference (capped, toneRun ({ 6500.0f, false })), 2.0e-5f);
    EXPECT_GT (maxDifference (capped, toneRun ({ 20000.0f, false })), 1.0e-3f);
    // A corner already below the cap stays where it is.
    EXPECT_LT (maxDifference (toneRun ({ 3000.0f, true }), toneRun ({ 3000.0f, false })), 2.0e-5f);
}

// Several voices sum above unity, so full feedback would make the loop gain pass 1; the tail must
// still die away.
struct LoopCase
{
    double fs;
    float voices, width;
    bool vintage;
};

class OrbitFeedbackLimit : public ::testing::TestWithParam<LoopCase> {};

TEST_P (OrbitFeedbackLimit, TailDecaysAtFullFeedback)
{
    const auto c = GetParam();
    Fixture f (c.fs);
    f.m.params[0] = c.voices;
    f.m.params[4] = 0.7f;
    f.m.params[5] = c.width;
    f.m.params[6] = 20000.0f;
    f.m.params[7] = 1.0f;
    f.m.params[8] = c.vintage ? 1.0f : 0.0f;
    const int burst = (int) (0.25 * c.fs);
    const int total = (int) (4.5 * c.fs);
    Stereo s = noise (total, 0.5f);
    std::fill (s.l.begin() + burst, s.l.end(), 0.0f);
    std::fill (s.r.begin() + burst, s.r.end(), 0.0f);
    const Stereo out = f.process (s);

    ASSERT_TRUE (allFinite (out));
    const float early = peak (out.l, 0, (size_t) burst);
    const size_t lastQuarter = (size_t) (total - burst);
    EXPECT_LT (peak (out.l, lastQuarter), 1.0e-3f * early);
    EXPECT_LT (peak (out.r, lastQuarter), 1.0e-3f * early);
}

INSTANTIATE_TEST_SUITE_P (Settings, OrbitFeedbackLimit, ::testing::Values (
    LoopCase { 32000.0, 1.0f, 0.7f, false },
    LoopCase { 48000.0, 1.0f, 0.7f, false },
    LoopCase { 32000.0, 2.0f, 0.0f, false },
    LoopCase { 44100.0, 0.0f, 0.0f, false },
    LoopCase { 32000.0, 2.0f, 0.0f, true }));

class OrbitExtremes : public ::testing::TestWithParam<double> {};

TEST_P (OrbitExtremes, StaysFiniteAndBounded)
{
    const double fs = GetParam();
    const Stereo in = noise ((int) (0.2 * fs), 0.5f);

    auto check = [&] (const float* values, const char* what, int k)
    {
        Fixture f (fs);
        std::copy (values, values + 9, f.m.params);
        const Stereo out = f.process (in);
        ASSERT_TRUE (allFinite (out)) << what << " " << k;
        EXPECT_LT (std::max (peak (out.l), peak (out.r)), 50.0f) << what << " " << k;
        EXPECT_TRUE (std::isfinite (f.m.level));
    };

    for (int k = 0; k < 9; ++k)
    {
        float p[9];
        std::copy (std::begin (defaults), std::end (defaults), p);
        p[k] = minima[k];
        check (p, "min", k);
        p[k] = maxima[k];
        check (p, "max", k);
    }
    check (minima, "all min", -1);
    check (maxima, "all max", -1);
}

INSTANTIATE_TEST_SUITE_P (Rates, OrbitExtremes, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST (Orbit, ThirtySecondsAtFullFeedbackStayBounded)
{
    Fixture f (48000.0);
    std::copy (std::begin (maxima), std::end (maxima), f.m.params);
    f.m.params[5] = 0.0f;  // all voices at full level: the largest loop gain
    f.m.params[8] = 0.0f;
    const Stereo out = f.process (noise (30 * 48000, 0.5f));
    ASSERT_TRUE (allFinite (out));
    EXPECT_LT (std::max (peak (out.l), peak (out.r)), 50.0f);
}
