#include "ModuleParams.h"
#include "ToneMeasure.h"

#include "dsp/Nova.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace veltra::test;
using veltra::dsp::Nova;

namespace
{
std::unique_ptr<Nova> makeNova (double rate, Settings base = {}, Settings extra = {})
{
    return makeModule<Nova> (veltra::ModuleId::Nova, rate, base, extra);
}

// A clean path for measuring pitch: one pass through the loop, open filters, no random offsets.
const Settings singlePass { { Nova::mix, 1.0f }, { Nova::feedback, 0.0f }, { Nova::randomness, 0.0f },
                            { Nova::lowCutHz, 20.0f }, { Nova::toneHz, 20000.0f } };
} // namespace

// The output is dry × dry gain + wet × wet gain; the wet path does not depend on the mix.
TEST (Nova, MixSetsDryAndWetGains)
{
    struct Case { float mix, dryGain, wetGain; };
    const Case cases[] = { { 0.0f, 1.0f, 0.0f }, { 0.25f, 1.0f, 0.5f }, { 0.5f, 1.0f, 1.0f }, { 1.0f, 0.0f, 1.0f } };

    const Settings busy { { Nova::feedback, 0.95f }, { Nova::tailOnly, 0.0f }, { Nova::interval, 3.0f } };
    const auto input = noise (48000, 0.5f);
    const auto wet = run (*makeNova (48000.0, busy, { { Nova::mix, 1.0f } }), input, 48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        const auto out = run (*makeNova (48000.0, busy, { { Nova::mix, c.mix } }), input, 48000.0);
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], c.dryGain * input.left[i] + c.wetGain * wet.left[i], 1e-5f) << i;
            ASSERT_NEAR (out.right[i], c.dryGain * input.right[i] + c.wetGain * wet.right[i], 1e-5f) << i;
        }
    }
}

// With shifting on the input, one pass through the loop carries the sine at the interval. Grains turn the
// sine into a comb of lines around the target, so the test compares the energy near each candidate pitch.
TEST (Nova, IntervalMovesTheWetPeak)
{
    struct Case { float value; int semitones; };
    const Case cases[] = { { 0.0f, 5 },  { 1.0f, 7 },   { 2.0f, 12 }, { 3.0f, 24 }, { 4.0f, -12 },
                           { 2.5f, 12 }, { 3.5f, -12 }, { 9.0f, -12 }, { -3.0f, 5 } };
    const int candidates[] = { -12, 0, 5, 7, 12, 24 };
    const double rate = 48000.0, f0 = 440.0;
    const auto input = sine (f0, rate, 36000, 0.1f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        auto nova = makeNova (rate, singlePass, { { Nova::interval, c.value }, { Nova::tailOnly, 0.0f } });
        const auto out = run (*nova, input, rate);
        for (const auto* channel : { &out.left, &out.right })
        {
            double expected = 0.0, strongestOther = 0.0;
            for (const int s : candidates)
            {
                const double centre = f0 * std::pow (2.0, s / 12.0);
                const double e = bandEnergy (*channel, rate, 12000, 36000, centre * std::pow (2.0, -0.9 / 12.0),
                                             centre * std::pow (2.0, 0.9 / 12.0));
                if (s == c.semitones)
                    expected = e;
                else
                    strongestOther = std::max (strongestOther, e);
            }
            EXPECT_GT (expected, 100.0 * strongestOther);
        }
    }
}

// Tail only: the first pass is the voice itself, delayed by the loop time; later passes climb.
TEST (Nova, TailOnlyShiftsInsideTheLoopOnly)
{
    const double rate = 48000.0, f0 = 440.0;
    const auto input = sine (f0, rate, 48000, 0.1f);

    const auto firstPass = run (*makeNova (rate, singlePass, { { Nova::tailOnly, 1.0f } }), input, rate);
    EXPECT_NEAR (peakFrequency (firstPass.left, rate, 12000, 48000, 100.0, 2500.0, 10.0), f0, 1.0);
    EXPECT_LT (bandPeak (firstPass.left, rate, 12000, 48000, 2 * f0),
               0.01 * bandPeak (firstPass.left, rate, 12000, 48000, f0));

    const auto fed = run (*makeNova (rate, singlePass, { { Nova::tailOnly, 1.0f }, { Nova::feedback, 0.9f } }), input,
                          rate);
    EXPECT_GT (bandPeak (fed.left, rate, 12000, 48000, 2 * f0), 0.2 * bandPeak (fed.left, rate, 12000, 48000, f0));

    // An impulse reaches each side after that side's loop time (width 0.5, a side gain of 1, keeps them apart).
    const float diff = 0.6f;
    const auto out = run (*makeNova (rate, singlePass, { { Nova::tailOnly, 1.0f }, { Nova::diffusion, diff },
                                                         { Nova::width, 0.5f } }),
                          impulse (12000), rate);
    auto onset = [] (const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) > 1e-4f)
                return (double) i;
        return -1.0;
    };
    EXPECT_NEAR (onset (out.left), 0.113 * rate * (0.6 * diff + 0.7), 2.0);
    EXPECT_NEAR (onset (out.right), 0.131 * rate * (0.6 * diff + 0.7), 2.0);
}

// Frozen, the loop keeps what it holds and takes in nothing new, while the dry voice still passes.
TEST (Nova, FreezeHoldsTheLoopAndShutsTheInput)
{
    const double rate = 48000.0, held = 440.0, later = 1000.0;
    const Settings settings { { Nova::mix, 1.0f }, { Nova::feedback, 0.5f }, { Nova::randomness, 0.0f },
                              { Nova::lowCutHz, 20.0f }, { Nova::toneHz, 20000.0f } };
    const auto fill = sine (held, rate, 24000, 0.2f);
    const auto next = sine (later, rate, 96000, 0.2f);

    for (const bool frozen : { true, false })
    {
        SCOPED_TRACE (frozen);
        auto nova = makeNova (rate, settings);
        const auto before = run (*nova, fill, rate);
        nova->params[Nova::freeze] = frozen ? 1.0f : 0.0f;
        nova->params[Nova::mix] = 0.5f; // dry and wet both at unity
        const auto after = run (*nova, next, rate);

        // With unity dry gain, what the input does not explain is the loop.
        std::vector<float> wet (after.size());
        for (size_t i = 0; i < wet.size(); ++i)
            wet[i] = after.left[i] - next.left[i];

        const double newVoice = amplitudeAt (wet, later, rate, 48000, 96000);
        if (frozen)
        {
            // The held loop is a comb of lines around 440 Hz, so compare its level, not one line.
            EXPECT_GT (rms (wet, 48000, 96000), 0.5 * rms (before.left, 12000, 24000));
            EXPECT_LT (newVoice, 0.002); // 1 % of the voice
        }
        else
        {
            EXPECT_LT (bandPeak (wet, rate, 48000, 96000, held),
                       0.01 * bandPeak (before.left, rate, 12000, 24000, held));
            EXPECT_GT (newVoice, 0.02);
        }
    }
}

// Width scales only the side of the wet signal, from 0.3 to 1.7; a mono voice gives a stereo tail.
TEST (Nova, WidthScalesTheSide)
{
    const double rate = 48000.0;
    auto mono = noise (24000, 0.5f);
    mono.right = mono.left;

    auto measure = [&] (float width)
    {
        const auto out = run (*makeNova (rate, { { Nova::mix, 1.0f }, { Nova::width, width } }), mono, rate);
        std::vector<float> mid (out.size()), side (out.size());
        for (size_t i = 0; i < out.size(); ++i)
        {
            mid[i] = 0.5f * (out.left[i] + out.right[i]);
            side[i] = 0.5f * (out.left[i] - out.right[i]);
        }
        return std::pair { rms (mid, 0, mid.size()), rms (side, 0, side.size()) };
    };

    const auto [midNarrow, sideNarrow] = measure (0.0f);
    const auto [midWide, sideWide] = measure (1.0f);
    ASSERT_GT (sideNarrow, 0.05 * midNarrow);
    EXPECT_NEAR (midWide / midNarrow, 1.0, 1e-4);
    EXPECT_NEAR (sideWide / sideNarrow, 1.7 / 0.3, 1e-3);
}

// The loop filters hold their corner below 0.49 of the rate.
TEST (Nova, LoopToneHeldBelowNyquist)
{
    const double rate = 32000.0;
    const auto input = noise (16000, 0.5f);
    const auto top = run (*makeNova (rate, { { Nova::toneHz, 20000.0f }, { Nova::mix, 1.0f } }), input, rate);
    const auto held = run (*makeNova (rate, { { Nova::toneHz, 0.49f * 32000.0f }, { Nova::mix, 1.0f } }), input, rate);
    EXPECT_EQ (top.left, held.left);
}

// A grain shortened between blocks is back inside its length within a few samples; a grain of 0 (never
// offered, but params start at 0) neither corrupts the loop nor makes silence sound.
TEST (Nova, GrainChangesStaySound)
{
    const double rate = 48000.0;
    auto nova = makeNova (rate, { { Nova::tailOnly, 0.0f }, { Nova::grainMs, 200.0f }, { Nova::interval, 3.0f } });
    run (*nova, noise (24000, 0.5f), rate);
    nova->params[Nova::grainMs] = 20.0f;
    run (*nova, noise (64, 0.5f), rate);

    const float length = 20.0f * 0.001f * (float) rate;
    for (const auto* shifters : { &nova->inputShifters, &nova->loopShifters })
        for (const auto& s : *shifters)
        {
            EXPECT_GE (s.phase, 0.0f);
            EXPECT_LT (s.phase, 1.07f * length);
        }

    auto zeroGrain = makeNova (rate, { { Nova::tailOnly, 0.0f }, { Nova::grainMs, 0.0f }, { Nova::interval, 3.0f } });
    EXPECT_TRUE (allZero (run (*zeroGrain, Stereo (4800), rate)));
    EXPECT_TRUE (allFinite (run (*zeroGrain, noise (4800, 0.5f), rate)));
    EXPECT_TRUE (std::isfinite (zeroGrain->lowCutFilters[0].state));
}

// While a shortened grain's phase still lies beyond its new length, the grain windows stay windows:
// a quiet input stays quiet through the loop.
TEST (Nova, ShortenedGrainKeepsItsWindows)
{
    const double rate = 48000.0;
    for (const float interval : { 0.0f, 3.0f, 4.0f })
    {
        SCOPED_TRACE (interval);
        auto nova = makeNova (rate, singlePass,
                              { { Nova::tailOnly, 0.0f }, { Nova::grainMs, 200.0f }, { Nova::interval, interval } });
        run (*nova, noise (24000, 0.05f), rate);
        nova->params[Nova::grainMs] = 20.0f;
        const auto out = run (*nova, noise (24000, 0.05f, 777u), rate);
        ASSERT_TRUE (allFinite (out));
        EXPECT_LT (peak (out), 0.3f);
    }
}
