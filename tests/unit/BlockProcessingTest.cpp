#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veltra;
using namespace veltra::test;

namespace
{
struct BlockRoad : ::testing::Test
{
    VeltraProcessor p;

    void SetUp() override { makeNeutral (p); }

    juce::AudioBuffer<float> constant (float value, int n, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, n);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, n);
        return b;
    }
};
} // namespace

TEST_F (BlockRoad, ResetRequestGivesSilentBlockThenFadeIn)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        p.prepareToPlay (rate, 512);
        p.resetRequested = true;
        auto b = constant (0.5f, 512);
        process (p, b);
        EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
        EXPECT_FALSE (p.resetRequested.load());
        const int expected = rate == 48000.0 ? 2400 : 2205;
        EXPECT_EQ (p.fadeCounter, expected);

        auto fade = constant (0.5f, expected + 10);
        process (p, fade);
        const float* out = fade.getReadPointer (0);
        EXPECT_NEAR (out[0], 0.5f / (expected + 1), 1e-7f);
        EXPECT_LT (out[expected - 256], 0.5f / 256 + 1e-6f);   // c = 256: still close to silence
        EXPECT_FLOAT_EQ (out[expected - 255], 0.5f / 256);     // c = 255: linear rise begins
        EXPECT_FLOAT_EQ (out[expected - 1], 0.5f * 255 / 256);
        EXPECT_FLOAT_EQ (out[expected], 0.5f);
    }
}

TEST_F (BlockRoad, OrderChangeFadesOutSwapsThenFadesIn)
{
    auto b = constant (0.5f, 64);
    process (p, b);   // records the order word only
    EXPECT_EQ (p.fadeCounter, 0);
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.5f);

    const auto oldWord = p.chainOrder.load();
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    process (p, b = constant (0.5f, 64));
    // The old order keeps running while the output fades out.
    EXPECT_EQ (p.activeOrderWord, oldWord);
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.5f * 256 / 257);
    EXPECT_FLOAT_EQ (b.getSample (0, 63), 0.5f * 193 / 257);

    auto rest = constant (0.5f, 600);
    process (p, rest);
    const float* out = rest.getReadPointer (0);
    EXPECT_FLOAT_EQ (out[191], 0.5f / 257);          // last faded-out sample
    EXPECT_EQ (p.activeOrderWord, p.chainOrder.load());
    EXPECT_NEAR (out[192], 0.5f / 257, 1e-7f);       // first faded-in sample, on the new order
    EXPECT_FLOAT_EQ (out[192 + 255], 0.5f * 255 / 256);
    EXPECT_FLOAT_EQ (out[192 + 256], 0.5f);
    for (int i = 1; i < 600; ++i)
        ASSERT_LE (std::abs (out[i] - out[i - 1]), 0.5f / 200) << i;

    // Going back to the running order while it fades out still ends in a fade-in, never a jump.
    p.setChainOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    process (p, b = constant (0.5f, 64));
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    process (p, rest = constant (0.5f, 600));
    for (int i = 1; i < 600; ++i)
        ASSERT_LE (std::abs (rest.getSample (0, i) - rest.getSample (0, i - 1)), 0.5f / 200) << i;
    EXPECT_FLOAT_EQ (rest.getSample (0, 599), 0.5f);
}

TEST_F (BlockRoad, TempoFromHostIsClampedAndNonFiniteIgnored)
{
    FakePlayHead head;
    p.setPlayHead (&head);
    auto& probe = installProbe (p, Delay, 1.0f);

    struct Case { juce::Optional<double> bpm; juce::Optional<double> ppq; bool playing; double expectBpm; double expectPpq; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 20.0, 4.0, true, 30.0, 4.0 },
        { 400.0, 4.0, true, 300.0, 4.0 },
        { {}, 2.0, true, 120.0, 2.0 },
        { nan, 2.0, true, 120.0, 2.0 },
        { inf, nan, true, 120.0, 0.0 },
        { 90.0, inf, true, 90.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (c.bpm);
        info.setPpqPosition (c.ppq);
        info.setIsPlaying (c.playing);
        head.info = info;
        auto b = constant (0.1f, 256);
        process (p, b);
        EXPECT_EQ (p.hostBpm.load(), c.expectBpm);
        EXPECT_EQ (probe.lastCtx.bpm, c.expectBpm);
        EXPECT_EQ (probe.ppqSeen.back(), c.expectPpq);
        EXPECT_TRUE (allFinite (b));
    }

    head.info = {};
    auto b = constant (0.1f, 256);
    process (p, b);
    EXPECT_EQ (p.hostBpm.load(), 120.0);
    p.setPlayHead (nullptr);
}

TEST_F (BlockRoad, PositionRunsOnWhileStoppedAndAcrossPieces)
{
    auto& probe = installProbe (p, Delay, 1.0f);
    for (int block = 0; block < 3; ++block)
    {
        auto b = constant (0.1f, 480);
        process (p, b);
    }
    ASSERT_EQ (probe.ppqSeen.size(), 3u);
    EXPECT_NEAR (probe.ppqSeen[1], 0.02, 1e-12);
    EXPECT_NEAR (probe.ppqSeen[2], 0.04, 1e-12);
    EXPECT_NEAR (p.freeRunPpq, 0.06, 1e-12);

    // A block longer than the prepared size is cut into pieces, the position advancing between them.
    probe.ppqSeen.clear();
    auto b = constant (0.1f, 1300);
    process (p, b);
    ASSERT_EQ (probe.ppqSeen.size(), 3u);
    EXPECT_EQ (probe.lastCtx.numSamples, 1300 - 1024);
    EXPECT_NEAR (probe.ppqSeen[1] - probe.ppqSeen[0], 512.0 / 48000.0 * 2.0, 1e-12);
}

TEST_F (BlockRoad, BypassGlidesToDryAndSkipsChain)
{
    auto& probe = installProbe (p, Delay, 2.0f);
    setRaw (p, "m_bypass", 1.0f);

    auto b = constant (0.1f, 2048);
    process (p, b);
    const float* out = b.getReadPointer (0);
    EXPECT_NEAR (out[0], 0.2f, 1e-3f);
    EXPECT_NEAR (out[720], 0.15f, 1e-3f);   // halfway through the 30 ms ramp
    EXPECT_FLOAT_EQ (out[1500], 0.1f);
    EXPECT_EQ (p.bypassRamp, 1.0f);

    const int calls = probe.processCalls;
    const float level = p.moduleLevels[Delay].load();
    process (p, b = constant (0.1f, 512));
    EXPECT_EQ (probe.processCalls, calls);
    EXPECT_EQ (p.moduleLevels[Delay].load(), level);
    EXPECT_FLOAT_EQ (b.getSample (1, 100), 0.1f);

    // Switching off runs the chain again at once while the ramp glides back.
    setRaw (p, "m_bypass", 0.0f);
    process (p, b = constant (0.1f, 2048));
    EXPECT_GT (probe.processCalls, calls);
    EXPECT_NEAR (b.getSample (0, 0), 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ (b.getSample (0, 2000), 0.2f);
}

TEST_F (BlockRoad, NonFiniteSamplesNeverReachTheOutput)
{
    auto& probe = installProbe (p, Delay, 1.0f);
    probe.nanAt = 100;
    const int resetsBefore = probe.resets;

    auto b = constant (0.25f, 512);
    process (p, b);
    EXPECT_EQ (b.getSample (0, 100), 0.0f);
    EXPECT_EQ (b.getSample (1, 100), 0.0f);
    EXPECT_FLOAT_EQ (b.getSample (0, 99), 0.25f);
    EXPECT_EQ (probe.resets, resetsBefore + 1);
    EXPECT_TRUE (std::isfinite (p.outputLevels[0].load()));
    EXPECT_TRUE (std::isfinite (p.outputLevels[1].load()));

    // A non-finite input sample is silenced also while the bypass mixes in the dry signal.
    for (const float bypass : { 0.0f, 1.0f })
    {
        setRaw (p, "m_bypass", bypass);
        for (int block = 0; block < 4; ++block)
        {
            auto in = constant (0.25f, 512);
            in.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
            in.setSample (1, 20, std::numeric_limits<float>::infinity());
            process (p, in);
            EXPECT_TRUE (allFinite (in)) << bypass;
        }
    }
}

// After a block with a sample that is not finite every module starts afresh and sounds again: nothing the
// road keeps holds on to the value. Each module alone, with every master stage running.
TEST (NonFiniteInput, EveryModuleSoundsAgainAfterIt)
{
    auto prepared = [] (VeltraProcessor& p, int module)
    {
        makeNeutral (p);
        setRaw (p, moduleOnParamId (module), 1.0f);
        for (const auto& [id, value] : { std::pair<const char*, float> { "m_color", 0.5f }, { "m_space", 0.5f },
                                         { "m_width", 1.5f }, { "m_low", 0.3f }, { "m_high", 0.3f }, { "m_vol", -6.0f } })
            setRaw (p, id, value);
        p.prepareToPlay (48000.0, 512);
    };
    for (int module = 0; module < numModules; ++module)
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            VeltraProcessor hit, clean;
            prepared (hit, module);
            prepared (clean, module);
            double energy[2] = {};
            for (int block = 0; block < 40; ++block)
            {
                juce::AudioBuffer<float> a (2, 512), b (2, 512);
                fillSine (a, 220.0, 48000.0, 0.3f, block * 512);
                fillSine (b, 220.0, 48000.0, 0.3f, block * 512);
                if (block == 10)
                    for (int c = 0; c < 2; ++c)
                        a.setSample (c, 100, bad);
                process (hit, a);
                process (clean, b);
                ASSERT_TRUE (allFinite (a)) << modulePrefixes[module];
                if (block >= 30)
                    for (int c = 0; c < 2; ++c)
                    {
                        energy[0] += a.getRMSLevel (c, 0, 512);
                        energy[1] += b.getRMSLevel (c, 0, 512);
                    }
            }
            EXPECT_GT (energy[0], 0.25 * energy[1]) << modulePrefixes[module] << " after " << bad;
        }
}

// A sample that is infinite or not a number has no level to show: the input meter counts it as full scale
// and falls from there block by block, as from any peak. The module levels shown beside stay finite too.
TEST_F (BlockRoad, MetersTakeOnlyFiniteLevels)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    auto b = constant (0.25f, 256);
    b.setSample (0, 10, inf);
    b.setSample (1, 20, nan);
    process (p, b);
    EXPECT_EQ (p.inputLevels[0].load(), 1.0f);
    EXPECT_EQ (p.inputLevels[1].load(), 1.0f);
    auto silent = constant (0.0f, 256);
    process (p, silent);
    EXPECT_FLOAT_EQ (p.inputLevels[0].load(), 0.9f);
    EXPECT_FLOAT_EQ (p.inputLevels[1].load(), 0.9f);

    // A louder finite sample in the same block counts as it is.
    auto loud = constant (0.25f, 256);
    loud.setSample (0, 3, -3.0f);
    loud.setSample (0, 4, -inf);
    for (int i = 0; i < 256; ++i)
        loud.setSample (1, i, nan);
    process (p, loud);
    EXPECT_EQ (p.inputLevels[0].load(), 3.0f);
    EXPECT_EQ (p.inputLevels[1].load(), 1.0f);

    // Each module alone, fed an infinite block.
    for (int i = 0; i < numModules; ++i)
    {
        setAllModules (p, false);
        setRaw (p, moduleOnParamId (i), 1.0f);
        p.prepareToPlay (48000.0, 512);
        auto infinite = constant (inf, 512);
        process (p, infinite);
        for (int block = 0; block < 3; ++block)
        {
            auto quiet = constant (0.0f, 512);
            process (p, quiet);
        }
        const float level = p.moduleLevels[i].load();
        EXPECT_TRUE (std::isfinite (level) && level <= 1.0f) << modulePrefixes[i] << " " << level;
    }
}

// The input meter's scan, at lengths that are no multiple of its vector width and with the peak, a sample
// that is not a number or a lone denormal at either end: always the largest finite magnitude, a non-finite
// sample counting as full scale.
TEST_F (BlockRoad, InputMeterFindsThePeakAnywhereInABlock)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float value; float expected; };
    const Case cases[] = { { -0.75f, 0.75f }, { 0.5f, 0.5f }, { nan, 1.0f }, { -inf, 1.0f }, { 2.0f, 2.0f } };
    for (const int length : { 1, 3, 5, 7, 33, 257 })
        for (const int at : { 0, length / 2, length - 1 })
            for (const auto& c : cases)
            {
                VeltraProcessor fresh;
                auto b = constant (0.125f, length);
                b.setSample (0, at, c.value);
                b.setSample (1, at, c.value);
                process (fresh, b);
                const float expected = std::max (0.125f, c.expected);
                EXPECT_EQ (fresh.inputLevels[0].load(), expected) << length << " at " << at << " " << c.value;
                EXPECT_EQ (fresh.inputLevels[1].load(), expected) << length << " at " << at << " " << c.value;
            }

    for (const int length : { 3, 64, 257 })
    {
        VeltraProcessor fresh;
        auto b = constant (0.0f, length);
        b.setSample (0, length - 1, 1.0e-40f);
        process (fresh, b);
        EXPECT_LE (fresh.inputLevels[0].load(), 1.0e-38f) << length;
        EXPECT_EQ (fresh.inputLevels[1].load(), 0.0f) << length;
    }
}

TEST_F (BlockRoad, SoftClipValues)
{
    struct Case { float in, out; };
    const Case cases[] = { { 0.5f, 0.5f }, { 0.95f, 0.94636f }, { 1.0f, 0.97660f }, { -1.0f, -0.97660f },
                           { 2.0f, 0.99816f }, { 10.0f, 0.99816f }, { -10.0f, -0.99816f } };
    for (const auto& c : cases)
    {
        auto b = constant (c.in, 64);
        process (p, b);
        EXPECT_NEAR (b.getSample (0, 63), c.out, 1e-5f) << c.in;
    }
}

TEST_F (BlockRoad, OneChannelAndMonoInputBuffers)
{
    installProbe (p, Delay, 2.0f);

    auto mono = constant (0.2f, 700, 1);
    process (p, mono);
    EXPECT_FLOAT_EQ (mono.getSample (0, 650), 0.4f);

    // Extra channels pass unchanged.
    auto three = constant (0.2f, 256, 3);
    process (p, three);
    EXPECT_FLOAT_EQ (three.getSample (1, 100), 0.4f);
    EXPECT_FLOAT_EQ (three.getSample (2, 100), 0.2f);

    // With a mono input bus, channel 0 is copied into channel 1 first.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    auto b = constant (0.2f, 256);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), -0.7f, 256);
    process (p, b);
    EXPECT_FLOAT_EQ (b.getSample (1, 100), 0.4f);
}

TEST_F (BlockRoad, MetersAndMotionStepArePublished)
{
    auto b = constant (0.3f, 256);
    b.setSample (1, 7, -0.6f);
    process (p, b);
    EXPECT_FLOAT_EQ (p.inputLevels[0].load(), 0.3f);
    EXPECT_FLOAT_EQ (p.inputLevels[1].load(), 0.6f);
    EXPECT_NEAR (p.outputLevels[1].load(), 0.6f, 1e-6f);

    auto silent = constant (0.0f, 256);
    process (p, silent);
    EXPECT_FLOAT_EQ (p.inputLevels[0].load(), 0.27f);
    EXPECT_GE (p.motionStep.load(), 0);
    EXPECT_LT (p.motionStep.load(), 16);

    // An empty block changes nothing.
    juce::AudioBuffer<float> empty (2, 0);
    process (p, empty);
    EXPECT_FLOAT_EQ (p.inputLevels[0].load(), 0.27f);
}

TEST (Processor, ConstructionAndPrepare)
{
    VeltraProcessor p;
    EXPECT_EQ (p.getName(), "VELTRA NIMBO");
    EXPECT_EQ (p.getTailLengthSeconds(), 10.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getChainOrderString(), "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi");
    EXPECT_EQ (p.hostBpm.load(), 120.0);
    EXPECT_EQ (p.maxBlockSize, 512);
    EXPECT_EQ (p.sampleRate, 48000.0);
    EXPECT_EQ (p.presets.excludedIds, juce::StringArray ("m_bypass"));
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (p.getLatencySamples(), 0);

    struct Case { double rate; int block; int expected; };
    for (const auto& c : { Case { 44100.0, 2048, 1024 }, Case { 44100.0, 16, 32 }, Case { 48000.0, 256, 256 } })
    {
        p.prepareToPlay (c.rate, c.block);
        EXPECT_EQ (p.maxBlockSize, c.expected);
        EXPECT_EQ (p.dryBuffer.getNumSamples(), c.expected);
        EXPECT_EQ (p.sampleRate, c.rate);
    }
}

TEST (Processor, BusLayouts)
{
    VeltraProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::quadraphonic(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
