#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace veltra;
using namespace veltra::test;

namespace
{
struct Chain : ::testing::Test
{
    VeltraProcessor p;

    void SetUp() override { makeNeutral (p); }

    // Runs a constant through the chain alone (no block road), piece by piece.
    std::vector<float> runChain (float value, int n, int piece = 512)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> b (2, piece);
        dsp::BlockContext ctx;
        ctx.sampleRate = p.sampleRate;
        for (int done = 0; done < n; done += piece)
        {
            const int len = std::min (piece, n - done);
            ctx.numSamples = len;
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), value, len);
            p.processChain (b.getWritePointer (0), b.getWritePointer (1), len, ctx);
            out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + len);
        }
        return out;
    }

    // Gain of the master section at one frequency, measured on a steady sine (dB).
    float masterGainDb (double freq, int channel = 0)
    {
        const double rate = p.sampleRate;
        const int n = 48000;
        juce::AudioBuffer<float> b (2, n);
        fillSine (b, freq, rate, 0.25f);
        dsp::BlockContext ctx;
        ctx.sampleRate = rate;
        for (int start = 0; start < n; start += 512)
        {
            ctx.numSamples = std::min (512, n - start);
            p.processChain (b.getWritePointer (0) + start, b.getWritePointer (1) + start, ctx.numSamples, ctx);
        }
        return juce::Decibels::gainToDecibels (b.getRMSLevel (channel, n / 2, n / 2) / (0.25f / std::sqrt (2.0f)));
    }
};
} // namespace

TEST_F (Chain, AllModulesOffPassThroughAndLevelsDecay)
{
    for (const float route : { 0.0f, 1.0f })
    {
        setRaw (p, "m_route", route);
        p.modules[Delay]->level = 1.0f;
        const auto out = runChain (0.3f, 1024);
        for (float v : out)
            ASSERT_EQ (v, 0.3f);
        EXPECT_NEAR (p.moduleLevels[Delay].load(), 0.64f, 1e-6f);
    }
}

TEST_F (Chain, SwitchRampsOverTwentyMillisecondsThenResetsOnce)
{
    auto& probe = installProbe (p, Delay, 2.0f);
    setRaw (p, "dly_on", 0.0f);
    p.resetDsp();
    EXPECT_EQ (p.enableRamps[Delay], 0.0f);

    setRaw (p, "dly_on", 1.0f);
    auto out = runChain (0.25f, 1536);
    EXPECT_NEAR (out[0], 0.25f * (1.0f + 1.0f / 960.0f), 1e-6f);
    EXPECT_NEAR (out[479], 0.375f, 1e-4f);
    EXPECT_NEAR (out[959], 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (out[1500], 0.5f);

    const int resets = probe.resets;
    setRaw (p, "dly_on", 0.0f);
    out = runChain (0.25f, 1536);
    EXPECT_NEAR (out[479], 0.375f, 1e-4f);
    EXPECT_FLOAT_EQ (out[1200], 0.25f);
    EXPECT_EQ (probe.resets, resets + 1);

    const int calls = probe.processCalls;
    runChain (0.25f, 1024);
    EXPECT_EQ (probe.processCalls, calls);
    EXPECT_EQ (probe.resets, resets + 1);
}

TEST_F (Chain, SoloLetsOneModuleSound)
{
    installProbe (p, Saturate, 3.0f);
    installProbe (p, Delay, 2.0f);

    p.soloIndex = Delay;
    auto out = runChain (0.1f, 2048);
    EXPECT_FLOAT_EQ (out.back(), 0.2f);
    // Right after the switch the soloed-out module is still heard while its ramp falls.
    EXPECT_GT (out[0], 0.5f);

    // Solo on a module that is switched off: everything fades out.
    setRaw (p, "dly_on", 0.0f);
    out = runChain (0.1f, 2048);
    EXPECT_FLOAT_EQ (out.back(), 0.1f);
    EXPECT_FALSE (p.isModuleActive (Saturate));
    p.soloIndex = -1;
    EXPECT_TRUE (p.isModuleActive (Saturate));
    EXPECT_FALSE (p.isModuleActive (Delay));
}

TEST_F (Chain, SerialMultipliesParallelSumsDifferences)
{
    installProbe (p, Saturate, 3.0f);
    installProbe (p, Delay, 2.0f);

    EXPECT_FLOAT_EQ (runChain (0.1f, 512).back(), 0.6f);

    setRaw (p, "m_route", 1.0f);
    EXPECT_FLOAT_EQ (runChain (0.1f, 512).back(), 0.1f + 0.2f + 0.1f);

    setRaw (p, "sat_on", 0.0f);
    EXPECT_FLOAT_EQ (runChain (0.1f, 2048).back(), 0.2f);
}

TEST_F (Chain, TiltShelvesAroundTheirMidpoints)
{
    setRaw (p, "m_color", 0.001f);
    EXPECT_NEAR (masterGainDb (1000.0), 0.0f, 0.01f);

    struct Case { float color; double freq; float expectedDb; float tolerance; };
    const Case cases[] = {
        { 1.0f, 30.0, -3.0f, 0.2f }, { 1.0f, 250.0, -1.5f, 0.3f }, { 1.0f, 3500.0, 1.5f, 0.3f }, { 1.0f, 18000.0, 3.0f, 0.3f },
        { -1.0f, 30.0, 3.0f, 0.2f }, { -1.0f, 18000.0, -3.0f, 0.3f },
    };
    for (const auto& c : cases)
    {
        setRaw (p, "m_color", c.color);
        p.resetDsp();
        EXPECT_NEAR (masterGainDb (c.freq), c.expectedDb, c.tolerance) << c.color << " @ " << c.freq;
    }
}

TEST_F (Chain, WidthAndCuts)
{
    // Width 0 leaves only the mid signal in both channels.
    setRaw (p, "m_width", 0.0f);
    juce::AudioBuffer<float> b (2, 256);
    fillSine (b, 440.0, 48000.0);
    b.applyGain (1, 0, 256, 0.0f);
    dsp::BlockContext ctx;
    ctx.sampleRate = 48000.0;
    ctx.numSamples = 256;
    juce::AudioBuffer<float> in (b);
    p.processChain (b.getWritePointer (0), b.getWritePointer (1), 256, ctx);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_FLOAT_EQ (b.getSample (0, i), b.getSample (1, i));
        EXPECT_NEAR (b.getSample (0, i), in.getSample (0, i) * 0.5f, 1e-6f);
    }
    setRaw (p, "m_width", 1.0f);

    struct Case { const char* id; float value; double freq; float expectedDb; float tolerance; };
    const Case cases[] = {
        { "m_low", 1.0f, 600.0, -3.0f, 0.2f },  { "m_low", 1.0f, 60.0, -40.0f, 1.0f },
        { "m_low", 1.0f, 6000.0, 0.0f, 0.1f },  { "m_high", 1.0f, 2000.0, -3.0f, 0.2f },
        { "m_high", 1.0f, 200.0, 0.0f, 0.1f },  { "m_high", 1.0f, 20000.0, -50.0f, 10.0f },
        { "m_low", 0.0f, 30.0, 0.0f, 0.01f },   { "m_high", 0.0f, 20000.0, 0.0f, 0.01f },
    };
    for (const auto& c : cases)
    {
        setRaw (p, "m_low", 0.0f);
        setRaw (p, "m_high", 0.0f);
        setRaw (p, c.id, c.value);
        p.resetDsp();
        EXPECT_NEAR (masterGainDb (c.freq), c.expectedDb, c.tolerance) << c.id << " " << c.value << " @ " << c.freq;
    }
}

TEST_F (Chain, VolumeGlidesWithFiveHundredSampleTimeConstant)
{
    setRaw (p, "m_vol", -24.0f);
    const auto out = runChain (1.0f, 4000, 500);
    const float target = std::pow (10.0f, -24.0f * 0.05f);
    EXPECT_NEAR (target, 0.0631f, 1e-4f);
    EXPECT_NEAR (out[499], target + (1.0f - target) * std::pow (0.998f, 500.0f), 1e-4f);
    EXPECT_NEAR (out.back(), target, 1e-3f);
}

TEST_F (Chain, SpaceRunsOneMorePieceThenCutsItsTail)
{
    setRaw (p, "m_space", 0.5f);
    runChain (0.5f, 2048);
    EXPECT_EQ (p.spaceActive, 1.0f);

    setRaw (p, "m_space", 0.0f);
    runChain (0.0f, 512);
    EXPECT_EQ (p.spaceActive, 0.0f);
    for (float v : runChain (0.0f, 512))
        ASSERT_EQ (v, 0.0f);
}

TEST_F (Chain, ResetDspStartsRampsFromSwitches)
{
    installProbe (p, Delay, 2.0f);
    p.soloIndex = Saturate;
    p.resetDsp();
    EXPECT_EQ (p.enableRamps[Delay], 1.0f);   // switched on, not soloed: starts in and fades out
    EXPECT_EQ (p.enableRamps[Orbit], 0.0f);
    p.soloIndex = -1;
}

// A reset leaves a finite volume glide where it is, so that the level does not jump; a glide that is not a
// number any more (it would silence the output for good) starts again at its target.
TEST_F (Chain, ResetBringsBackAVolumeGlideThatIsNoNumber)
{
    setRaw (p, "m_vol", -6.0f);
    const float target = std::pow (10.0f, -6.0f * 0.05f);
    for (const auto& reset : { std::function<void()> ([this] { p.resetDsp(); }),
                               std::function<void()> ([this] { p.prepareToPlay (48000.0, 512); }) })
    {
        p.volumeGain = 0.75f;
        reset();
        EXPECT_EQ (p.volumeGain, 0.75f);

        p.volumeGain = std::numeric_limits<float>::quiet_NaN();
        reset();
        EXPECT_FLOAT_EQ (p.volumeGain, target);
        EXPECT_NEAR (runChain (0.5f, 512).back(), 0.5f * target, 1e-5f);
    }
}
