#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Orbit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace veltra::test;
using veltra::dsp::Orbit;

namespace
{
struct Fixture
{
    Orbit m;
    double fs;

    explicit Fixture (double sampleRate) : fs (sampleRate)
    {
        setParams (m, veltra::ModuleId::Orbit, Column::defaults);
        m.prepare (fs, 512);
    }

    // A clean single-tap setting: wet only (plus half dry), no tone colour, no feedback.
    void plain()
    {
        applySettings (m, Settings { { Orbit::depth, 0.0f }, { Orbit::feedbackGain, 0.0f }, { Orbit::toneHz, 20000.0f },
                                     { Orbit::mix, 1.0f } });
    }

    Stereo process (Stereo s) { return run (m, std::move (s), fs); }
};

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
    const float rate = f.m.params[Orbit::rateHz];
    f.m.params[Orbit::rateHz] = 5.0f;
    f.process (Stereo ((size_t) (f.fs / 20.0)));
    f.m.params[Orbit::rateHz] = rate;
}
} // namespace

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
    f.m.params[Orbit::voices] = c.voices;
    f.m.params[Orbit::delayMs] = 5.0f;
    f.m.params[Orbit::feedbackGain] = c.fb;
    f.m.params[Orbit::width] = c.width;
    const Stereo out = f.process (Stereo (24000, 1.0f));
    const float expected = 0.5f + c.loopGain / (1.0f - c.fb * c.loopGain);
    EXPECT_NEAR (out.left.back(), expected, 1.0e-3f);
    EXPECT_NEAR (out.right.back(), expected, 1.0e-3f);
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
    f.m.params[Orbit::voices] = 0.0f;
    f.m.params[Orbit::delayMs] = c.delayMs;
    f.m.params[Orbit::width] = 0.0f;
    const double tap = c.delayMs * 0.001 * c.fs + 1.0;
    Stereo out = f.process (impulse ((size_t) tap + 64));
    out.left[0] -= 0.5f;  // the dry half

    EXPECT_LT (peak (out.left, 0, (size_t) tap - 2), 1.0e-6f);
    // The tone low-pass still smears the tap a little at high rates, hence the wide window.
    float sum = 0.0f;
    for (size_t i = (size_t) tap - 2; i < (size_t) tap + 40; ++i)
        sum += out.left[i];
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
    f.m.params[Orbit::voices] = c.voices;
    f.m.params[Orbit::rateHz] = 0.05f;
    f.m.params[Orbit::depth] = 1.0f;
    f.m.params[Orbit::delayMs] = 5.0f;
    f.m.params[Orbit::width] = 0.0f;
    if (c.quarterCycle)
        primeQuarterCycle (f);

    Stereo out = f.process (impulse (700));
    out.left[0] -= 0.5f;
    out.right[0] -= 0.5f;
    float total = 0.0f;
    for (float v : out.left)
        total += v;

    float inTaps = 0.0f;
    for (const auto& t : c.taps)
    {
        const float w = windowSum (out.left, t.at);
        EXPECT_NEAR (w, t.weight, 0.02f) << "tap at " << t.at;
        inTaps += w;
    }
    EXPECT_NEAR (total, inTaps, 1.0e-3f);
    EXPECT_EQ (out.left, out.right);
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
    f.m.params[Orbit::voices] = 0.0f;
    f.m.params[Orbit::rateHz] = 0.05f;
    f.m.params[Orbit::depth] = 1.0f;
    f.m.params[Orbit::delayMs] = 5.0f;
    f.m.params[Orbit::width] = 1.0f;
    Stereo out = f.process (impulse (700));
    out.left[0] -= 0.5f;
    out.right[0] -= 0.5f;

    // Left: both voices at mid sweep, the right-hand one at half level.
    EXPECT_NEAR (windowSum (out.left, 397.0), 1.5f / 1.4142136f, 0.02f);
    // Right: a quarter cycle on, so the voices sit at the two ends; the left-hand one is halved.
    EXPECT_NEAR (windowSum (out.right, 553.0), 0.5f / 1.4142136f, 0.02f);
    EXPECT_NEAR (windowSum (out.right, 241.0), 1.0f / 1.4142136f, 0.02f);
}

TEST (Orbit, WidthZeroKeepsChannelsAlike)
{
    Fixture f (48000.0);
    f.m.params[Orbit::width] = 0.0f;
    f.m.params[Orbit::feedbackGain] = 0.5f;
    Stereo in = noise (6000, 0.5f);
    in.right = in.left;
    const Stereo out = f.process (in);
    EXPECT_EQ (out.left, out.right);
}

struct ToneCase
{
    float tone;
    bool vintage;
};

Stereo toneRun (ToneCase c)
{
    Fixture f (48000.0);
    f.m.params[Orbit::feedbackGain] = 0.0f;
    f.m.params[Orbit::toneHz] = c.tone;
    f.m.params[Orbit::mix] = 1.0f;
    f.m.params[Orbit::vintage] = c.vintage ? 1.0f : 0.0f;
    // Small enough for the vintage curve to stay linear.
    return f.process (noise (4800, 0.01f));
}

float maxDifference (const Stereo& a, const Stereo& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.left.size(); ++i)
        d = std::max ({ d, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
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
    f.m.params[Orbit::voices] = c.voices;
    f.m.params[Orbit::feedbackGain] = 0.7f;
    f.m.params[Orbit::width] = c.width;
    f.m.params[Orbit::toneHz] = 20000.0f;
    f.m.params[Orbit::mix] = 1.0f;
    f.m.params[Orbit::vintage] = c.vintage ? 1.0f : 0.0f;
    const int burst = (int) (0.25 * c.fs);
    const int total = (int) (4.5 * c.fs);
    Stereo s = noise ((size_t) total, 0.5f);
    std::fill (s.left.begin() + burst, s.left.end(), 0.0f);
    std::fill (s.right.begin() + burst, s.right.end(), 0.0f);
    const Stereo out = f.process (s);

    ASSERT_TRUE (allFinite (out));
    const float early = peak (out.left, 0, (size_t) burst);
    const size_t lastQuarter = (size_t) (total - burst);
    EXPECT_LT (peak (out.left, lastQuarter), 1.0e-3f * early);
    EXPECT_LT (peak (out.right, lastQuarter), 1.0e-3f * early);
}

INSTANTIATE_TEST_SUITE_P (Settings, OrbitFeedbackLimit, ::testing::Values (
    LoopCase { 32000.0, 1.0f, 0.7f, false },
    LoopCase { 48000.0, 1.0f, 0.7f, false },
    LoopCase { 32000.0, 2.0f, 0.0f, false },
    LoopCase { 44100.0, 0.0f, 0.0f, false },
    LoopCase { 32000.0, 2.0f, 0.0f, true }));
