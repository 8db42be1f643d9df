#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace veltra::test;
using veltra::dsp::BlockContext;
using veltra::dsp::Noise;

namespace
{
enum { vinylType = 0, tapeType = 1, radioType = 2 };

// No texture, no wobble, no reduction: the signal path alone, through the widest tone filter.
void setClean (Noise& n)
{
    setParams (n, veltra::ModuleId::Noise, Column::defaults);
    applySettings (n, Settings { { Noise::noiseType, (float) tapeType }, { Noise::vinyl, 0.0f }, { Noise::hiss, 0.0f },
                                 { Noise::wow, 0.0f }, { Noise::flutter, 0.0f }, { Noise::bits, 16.0f },
                                 { Noise::rateReduction, 0.0f }, { Noise::toneHz, 20000.0f }, { Noise::mix, 1.0f },
                                 { Noise::follow, 0.0f }, { Noise::stereo, 1.0f } });
}

Stereo ramp (size_t n, float from, float slope)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = from + slope * (float) i;
    return s;
}

// With no texture the tone low-pass sees the processed voice alone; undo it to get that signal back.
std::vector<float> beforeTone (const std::vector<float>& out, float coefficient, float previous = 0.0f)
{
    std::vector<float> b (out.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        b[i] = previous + (out[i] - previous) / coefficient;
        previous = out[i];
    }
    return b;
}

double correlation (const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += (double) a[i] * b[i];
        aa += (double) a[i] * a[i];
        bb += (double) b[i] * b[i];
    }
    return ab / std::sqrt (aa * bb);
}

// Lengths of the runs of equal values, leaving out the first and the last run.
std::vector<int> innerRuns (const std::vector<float>& x, size_t from, float tolerance)
{
    std::vector<int> runs;
    int length = 1;
    bool first = true;
    for (size_t i = from + 1; i < x.size(); ++i)
    {
        if (std::abs (x[i] - x[i - 1]) <= tolerance)
        {
            ++length;
            continue;
        }
        if (! first)
            runs.push_back (length);
        first = false;
        length = 1;
    }
    return runs;
}
} // namespace

TEST (Noise, FollowKeepsTexturesOffWhileTheVoiceIsSilent)
{
    for (int type : { vinylType, tapeType, radioType })
    {
        Noise n;
        n.prepare (48000.0, 512);
        setParams (n, veltra::ModuleId::Noise, Column::maxima);
        n.params[Noise::noiseType] = (float) type;
        n.params[Noise::rateReduction] = 0.0f;
        EXPECT_TRUE (allZero (run (n, Stereo (9600), 48000.0))) << "type " << type;
    }
}

TEST (Noise, TexturesRunOnInSilenceAndFollowTheirAmounts)
{
    for (int type : { vinylType, tapeType, radioType })
    {
        auto texture = [&] (float vinyl, float hiss) {
            Noise n;
            n.prepare (48000.0, 512);
            setClean (n);
            n.params[Noise::noiseType] = (float) type;
            n.params[Noise::vinyl] = vinyl;
            n.params[Noise::hiss] = hiss;
            Stereo s (48000);
            process (n, s, 48000.0);
            return s;
        };
        EXPECT_EQ (rms (texture (0.0f, 0.0f).left, 0, 48000), 0.0) << type;
        EXPECT_GT (rms (texture (0.0f, 1.0f).left, 0, 48000), 1e-3) << type;
        EXPECT_GT (rms (texture (0.0f, 1.0f).left, 0, 48000), 3.0 * rms (texture (0.0f, 0.5f).left, 0, 48000)) << type;
        EXPECT_GT (rms (texture (1.0f, 0.0f).left, 0, 48000), 1e-3) << "clicks, type " << type;
    }

    // Rumble belongs to the vinyl type only: compare what is left below about 30 Hz.
    auto lowEnergy = [] (int type) {
        Noise n;
        n.prepare (48000.0, 512);
        setClean (n);
        n.params[Noise::noiseType] = (float) type;
        n.params[Noise::vinyl] = 1.0f;
        Stereo s (48000);
        process (n, s, 48000.0);
        std::vector<float> low (s.size());
        float state = 0.0f;
        const float c = 1.0f - std::exp (-2.0f * 3.1415927f * 30.0f / 48000.0f);
        for (size_t i = 0; i < s.size(); ++i)
            low[i] = state += (s.left[i] - state) * c;
        return rms (low, 4800, low.size());
    };
    EXPECT_GT (lowEnergy (vinylType), 3.0 * lowEnergy (tapeType));
}

TEST (Noise, BitDepthQuantisesToItsSteps)
{
    struct Case { float bits; float step; };   // step 0: no quantising
    const Case cases[] = { { 4.0f, 1.0f / 8 }, { 5.0f, 1.0f / 16 }, { 8.0f, 1.0f / 128 },
                           { 12.0f, 1.0f / 2048 }, { 15.9f, 0.0f }, { 16.0f, 0.0f } };
    const Stereo in = ramp (8192, -1.0f, 2.0f / 8192);
    for (const auto& c : cases)
    {
        Noise n;
        n.prepare (48000.0, 512);
        setClean (n);
        n.params[Noise::bits] = c.bits;
        Stereo s = in;
        process (n, s, 48000.0);
        const auto b = beforeTone (s.left, n.toneFilters[0].coefficient);
        size_t levels = 1;
        for (size_t i = 0; i < b.size(); ++i)
        {
            if (c.step > 0.0f)
            {
                ASSERT_NEAR (b[i], std::round (b[i] / c.step) * c.step, 2e-5f) << c.bits << " bits, sample " << i;
                ASSERT_NEAR (b[i], in.left[i], 0.5f * c.step + 2e-5f) << c.bits << " bits, sample " << i;
            }
            else
            {
                ASSERT_NEAR (b[i], in.left[i], 2e-5f) << c.bits << " bits, sample " << i;
            }
            if (i > 0 && std::abs (b[i] - b[i - 1]) > 1e-5f)
                ++levels;
        }
        if (c.step > 0.0f)
        {
            EXPECT_NEAR ((double) levels, 2.0 / c.step + 1.0, 1.0) << c.bits << " bits";
        }
    }
}

TEST (Noise, SampleAndHoldLengthFollowsTheRate)
{
    struct Case { float rate; int hold; };
    const Case cases[] = { { 0.0f, 1 }, { 0.01f, 1 }, { 0.3f, 3 }, { 0.5f, 6 }, { 1.0f, 24 } };
    const float slope = 1e-4f;
    const Stereo in = ramp (2400, -0.1f, slope);
    for (const auto& c : cases)
    {
        Noise n;
        n.prepare (48000.0, 512);
        setClean (n);
        n.params[Noise::rateReduction] = c.rate;
        Stereo s = in;
        process (n, s, 48000.0);
        for (const auto* channel : { &s.left, &s.right })
        {
            const auto b = beforeTone (*channel, n.toneFilters[0].coefficient);
            const auto runs = innerRuns (b, 0, 0.1f * slope);
            ASSERT_GT (runs.size(), 10u);
            for (int length : runs)
                ASSERT_EQ (length, c.hold) << "rate " << c.rate;
            // What is held is the input itself, never older than the hold.
            for (size_t i = 100; i < b.size(); ++i)
                ASSERT_TRUE (b[i] <= in.left[i] + 1e-5f && b[i] >= in.left[i - (size_t) (c.hold - 1)] - 1e-5f) << i;
        }
    }
}

TEST (Noise, LoweringTheRateMidHoldEndsTheHold)
{
    const float slope = 1e-4f;
    Stereo s = ramp (1200, 0.0f, slope);
    const Stereo in = s;

    Noise n;
    n.prepare (48000.0, 512);
    setClean (n);
    n.params[Noise::rateReduction] = 1.0f;   // holds of 24
    BlockContext ctx;
    ctx.numSamples = 34;      // ten samples into the second hold
    n.process (s.left.data(), s.right.data(), ctx);

    n.params[Noise::rateReduction] = 0.3f;   // holds of 3
    ctx.numSamples = (int) s.size() - 34;
    n.process (s.left.data() + 34, s.right.data() + 34, ctx);

    const auto b = beforeTone (s.left, n.toneFilters[0].coefficient);
    const auto runs = innerRuns (b, 34, 0.1f * slope);
    ASSERT_GT (runs.size(), 100u);
    for (int length : runs)
        EXPECT_EQ (length, 3);
    EXPECT_NEAR (b.back(), in.left.back(), 3.0f * slope);
}

TEST (Noise, WowAndFlutterDelayOnlyWhenSet)
{
    const float slope = 1e-5f;
    struct Case { float wow, flutter; bool delayed; };
    const Case cases[] = { { 0.0f, 0.0f, false }, { 0.001f, 0.001f, false },
                           { 0.0011f, 0.0f, true }, { 0.0f, 0.0011f, true } };
    const Stereo in = ramp (4800, 0.0f, slope);
    for (const auto& c : cases)
    {
        Noise n;
        n.prepare (48000.0, 512);
        setClean (n);
        n.params[Noise::wow] = c.wow;
        n.params[Noise::flutter] = c.flutter;
        Stereo s = in;
        process (n, s, 48000.0);
        const auto b = beforeTone (s.left, n.toneFilters[0].coefficient);
        for (size_t i = 10; i < b.size(); ++i)
        {
            const float delay = (in.left[i] - b[i]) / slope;
            if (c.delayed)
                ASSERT_TRUE (delay >= 1.45f && delay < 1.5f + 3.6e-3f * 0.0011f * 48000.0f + 0.05f) << c.wow << "/" << c.flutter << " at " << i << ": " << delay;
            else
                ASSERT_NEAR (delay, 0.0f, 0.05f) << c.wow << "/" << c.flutter << " at " << i;
        }
    }
}

TEST (Noise, WowSwingsSlowlyAndFlutterFastWithJitter)
{
    const double rate = 48000.0;
    const float slope = 5e-6f;
    auto delays = [&] (float wow, float flutter, size_t length) {
        Noise n;
        n.prepare (rate, 512);
        setClean (n);
        n.params[Noise::wow] = wow;
        n.params[Noise::flutter] = flutter;
        const Stereo in = ramp (length, 0.0f, slope);
        Stereo s = in;
        process (n, s, rate);
        const auto b = beforeTone (s.right, n.toneFilters[0].coefficient);
        std::vector<float> d (length);
        for (size_t i = 0; i < length; ++i)
            d[i] = (in.right[i] - b[i]) / slope;
        return d;
    };

    {   // one wow cycle at 0.55 Hz: 1.5 samples up to 1.5 + 3.6 ms, peaking a quarter cycle in
        const auto d = delays (1.0f, 0.0f, (size_t) (rate / 0.55) + 100);
        const auto peak = std::max_element (d.begin() + 500, d.end());
        EXPECT_NEAR (*peak, 1.5f + 3.6e-3f * 48000.0f, 1.0f);
        EXPECT_NEAR (*std::min_element (d.begin() + 500, d.end()), 1.5f, 0.2f);
        EXPECT_NEAR ((double) (peak - d.begin()) / rate, 0.25 / 0.55, 0.01);
    }

    {   // flutter: 1.5 samples up to 1.5 + 0.44 ms, each cycle at its own rate between 5.5 and 9.5 Hz
        const auto d = delays (0.0f, 1.0f, (size_t) (2.0 * rate));
        EXPECT_NEAR (*std::max_element (d.begin() + 500, d.end()), 1.5f + 0.44e-3f * 48000.0f, 0.5f);
        EXPECT_NEAR (*std::min_element (d.begin() + 500, d.end()), 1.5f, 0.2f);
        const float middle = 1.5f + 0.22e-3f * 48000.0f;
        std::vector<size_t> ups;
        for (size_t i = 500; i < d.size(); ++i)
            if (d[i - 1] < middle && d[i] >= middle)
                ups.push_back (i);
        ASSERT_GE (ups.size(), 11u);
        ASSERT_LE (ups.size(), 19u);
        size_t shortest = d.size(), longest = 0;
        for (size_t k = 1; k < ups.size(); ++k)
        {
            const size_t cycle = ups[k] - ups[k - 1];
            EXPECT_GE (cycle, (size_t) (rate / 9.5) - 10);
            EXPECT_LE (cycle, (size_t) (rate / 5.5) + 10);
            shortest = std::min (shortest, cycle);
            longest = std::max (longest, cycle);
        }
        EXPECT_GT ((double) longest, 1.05 * (double) shortest);
    }
}

TEST (Noise, FollowFadesTheNoiseAfterTheVoiceStops)
{
    const double rate = 48000.0;
    const size_t voiceEnd = (size_t) (0.5 * rate), n = (size_t) (2.0 * rate);
    Stereo in (n);
    for (size_t i = 0; i < voiceEnd; ++i)
        in.left[i] = in.right[i] = 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * (double) i / rate);

    auto output = [&] (bool follow) {
        Noise noise;
        noise.prepare (rate, 512);
        setClean (noise);
        noise.params[Noise::hiss] = 1.0f;
        noise.params[Noise::follow] = follow ? 1.0f : 0.0f;
        Stereo s = in;
        process (noise, s, rate);
        return s.left;
    };

    const auto followed = output (true);
    const auto steady = output (false);
    auto window = [&] (const std::vector<float>& x, double fromSeconds) {
        const size_t from = voiceEnd + (size_t) (fromSeconds * rate);
        return rms (x, from, from + (size_t) (0.05 * rate));
    };
    // Right after the voice the follower still holds the noise open ...
    EXPECT_NEAR (window (followed, 0.02), window (steady, 0.02), 0.3 * window (steady, 0.02));
    // ... then it falls with the 250 ms release.
    EXPECT_LT (window (followed, 0.7), 0.3 * window (steady, 0.7));
    EXPECT_LT (window (followed, 1.4), 0.03 * window (steady, 1.4));
    EXPECT_GT (window (steady, 1.4), 1e-3);
}

TEST (Noise, StereoSwitchChoosesSharedOrIndependentNoise)
{
    auto texture = [] (bool stereo, float vinyl, float hiss) {
        Noise n;
        n.prepare (48000.0, 512);
        setClean (n);
        n.params[Noise::vinyl] = vinyl;
        n.params[Noise::hiss] = hiss;
        n.params[Noise::stereo] = stereo ? 1.0f : 0.0f;
        Stereo s (96000);
        process (n, s, 48000.0);
        return s;
    };

    const Stereo sharedHiss = texture (false, 0.0f, 1.0f);
    EXPECT_EQ (sharedHiss.left, sharedHiss.right);
    const Stereo ownHiss = texture (true, 0.0f, 1.0f);
    EXPECT_LT (std::abs (correlation (ownHiss.left, ownHiss.right)), 0.2);

    // Shared clicks: the right one comes at 0.55 of the left's level, with its own sign.
    const Stereo sharedClicks = texture (false, 1.0f, 0.0f);
    const double ratio = rms (sharedClicks.right, 0, 96000) / rms (sharedClicks.left, 0, 96000);
    EXPECT_GT (ratio, 0.45);
    EXPECT_LT (ratio, 0.65);
    EXPECT_LT (std::abs (correlation (sharedClicks.left, sharedClicks.right)), 0.9);
    const Stereo ownClicks = texture (true, 1.0f, 0.0f);
    EXPECT_NEAR (rms (ownClicks.right, 0, 96000) / rms (ownClicks.left, 0, 96000), 1.0, 0.35);
}
