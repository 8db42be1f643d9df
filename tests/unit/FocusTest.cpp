#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Focus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace veltra::test;
using veltra::dsp::BlockContext;
using veltra::dsp::Focus;

namespace
{
// Neutral shaping: no attack or sustain change, no clip, no delta.
void setPlain (Focus& f)
{
    setParams (f, veltra::ModuleId::Focus, Column::defaults);
    f.params[Focus::att] = 0.0f;
    f.params[Focus::clip] = 0.0f;
}

// Silence, then a step to a steady value.
Stereo dcStep (size_t n, size_t at, float value)
{
    Stereo s (n);
    for (size_t i = at; i < n; ++i)
        s.left[i] = s.right[i] = value;
    return s;
}

// A plucked envelope: instant rise, exponential decay.
Stereo decay (size_t n, double rate, float amp, double tauSeconds)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amp * (float) std::exp (-(double) i / (tauSeconds * rate));
    return s;
}

float gainAt (const Stereo& in, const Stereo& out, size_t i) { return out.left[i] / in.left[i]; }
} // namespace

TEST (Focus, NeutralShapingAppliesOnlyOutputGainAndClip)
{
    struct Case { float outDb; bool clip; float input; float expected; };
    const float unityClip = 1.0f / std::sqrt (1.0f + 1.05f * 1.05f);   // about 0.69
    const Case cases[] = {
        { 0.0f, false, 0.5f, 0.5f },
        { 6.0f, false, 0.5f, 0.5f * std::pow (10.0f, 0.3f) },
        { -12.0f, false, 0.8f, 0.8f * std::pow (10.0f, -0.6f) },
        { 0.0f, true, 1.0f, unityClip },
        { 0.0f, true, -1.0f, -unityClip },
        { 12.0f, true, 10.0f, 0.95211f },     // the clip levels off below 1 / 1.05
    };
    for (const auto& c : cases)
    {
        Focus f;
        f.prepare (48000.0, 512);
        setPlain (f);
        f.params[Focus::outDb] = c.outDb;
        f.params[Focus::clip] = c.clip ? 1.0f : 0.0f;
        Stereo s = dcStep (2000, 0, c.input);
        process (f, s, 48000.0);
        for (size_t i : { (size_t) 0, (size_t) 1999 })
        {
            EXPECT_NEAR (s.left[i], c.expected, 1e-4f) << c.outDb << " dB, clip " << c.clip << ", in " << c.input;
            EXPECT_NEAR (s.right[i], c.expected, 1e-4f);
        }
        if (c.clip)
        {
            EXPECT_LT (std::abs (s.left[1999]), 1.0f / 1.05f);
        }
    }
}

TEST (Focus, AttackAmountShapesTheOnsetOfADcStep)
{
    const double rate = 48000.0;
    const size_t stepAt = 480;
    const Stereo in = dcStep ((size_t) (0.5 * rate), stepAt, 0.5f);

    auto shaped = [&] (float amount) {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[Focus::att] = amount;
        Stereo s = in;
        process (f, s, rate);
        return s;
    };

    const Stereo boosted = shaped (1.0f);
    const Stereo cut = shaped (-1.0f);
    const size_t onsetEnd = stepAt + (size_t) (0.02 * rate);
    float maxBoost = 0.0f, minCut = 10.0f;
    for (size_t i = stepAt; i < onsetEnd; ++i)
    {
        maxBoost = std::max (maxBoost, gainAt (in, boosted, i));
        minCut = std::min (minCut, gainAt (in, cut, i));
    }
    EXPECT_GT (maxBoost, 3.0f);
    EXPECT_LE (maxBoost, std::pow (10.0f, 0.9f) + 1e-3f);    // never more than +18 dB
    EXPECT_LT (minCut, 0.3f);
    EXPECT_GE (minCut, std::pow (10.0f, -0.9f) - 1e-3f);     // never more than -18 dB

    // The onset drives the measure far past its clamp, so the first sample moves 8 % towards +18 dB.
    EXPECT_NEAR (gainAt (in, boosted, stepAt), 1.0f + (std::pow (10.0f, 0.9f) - 1.0f) * 0.08f, 1e-3f);
    EXPECT_NEAR (gainAt (in, cut, stepAt), 1.0f + (std::pow (10.0f, -0.9f) - 1.0f) * 0.08f, 1e-3f);

    // Once the step has settled every follower holds the same level and the gain returns to 1.
    const size_t late = in.size() - 1;
    EXPECT_NEAR (gainAt (in, boosted, late), 1.0f, 0.01f);
    EXPECT_NEAR (gainAt (in, cut, late), 1.0f, 0.01f);
    EXPECT_EQ (boosted.left, boosted.right);
}

TEST (Focus, SlowerSpeedLengthensTheOnsetBoost)
{
    const double rate = 48000.0;
    const Stereo in = dcStep ((size_t) (0.3 * rate), 0, 0.5f);
    auto boostedSamples = [&] (float speed) {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[Focus::att] = 1.0f;
        f.params[Focus::speed] = speed;
        Stereo s = in;
        process (f, s, rate);
        int count = 0;
        for (size_t i = 0; i < s.size(); ++i)
            count += gainAt (in, s, i) > 2.0f ? 1 : 0;
        return count;
    };
    const int fast = boostedSamples (0.0f), slow = boostedSamples (1.0f);
    EXPECT_GT (fast, 0);
    EXPECT_GT (slow, 3 * fast);
}

TEST (Focus, SustainAmountShapesTheDecayingTail)
{
    const double rate = 48000.0;
    const Stereo in = decay ((size_t) (0.4 * rate), rate, 0.8f, 0.1);

    auto tailGain = [&] (float amount, float speed) {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[Focus::sus] = amount;
        f.params[Focus::speed] = speed;
        Stereo s = in;
        process (f, s, rate);
        return gainAt (in, s, (size_t) (0.15 * rate));
    };

    EXPECT_NEAR (tailGain (0.0f, 0.5f), 1.0f, 1e-4f);
    EXPECT_GT (tailGain (1.0f, 0.5f), 1.3f);
    EXPECT_LT (tailGain (-1.0f, 0.5f), 0.75f);
}

TEST (Focus, DetectorBandSelectsWhatCountsAsAnOnset)
{
    // A steady high tone throughout, then a low tone enters: an onset for the lows, none for the highs.
    const double rate = 48000.0;
    const size_t onset = (size_t) (0.3 * rate), n = (size_t) (0.35 * rate);
    Stereo in (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        in.left[i] = in.right[i] = 0.4f * (float) std::sin (2.0 * M_PI * 8000.0 * t)
                            + (i >= onset ? 0.5f * (float) std::sin (2.0 * M_PI * 100.0 * (t - 0.3)) : 0.0f);
    }

    auto onsetGainRise = [&] (int band) {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[Focus::band] = (float) band;
        f.params[Focus::att] = 1.0f;
        Stereo s = in;
        BlockContext ctx;
        ctx.sampleRate = rate;
        ctx.numSamples = 1;
        float before = 0.0f, peak = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            f.process (&s.left[i], &s.right[i], ctx);
            if (i + 1 == onset)
                before = f.gain;
            if (i >= onset)
                peak = std::max (peak, f.gain);
        }
        return peak / before;
    };

    EXPECT_GT (onsetGainRise (1), 2.0f);
    EXPECT_LT (onsetGainRise (3), 1.05f);
}

TEST (Focus, DeltaOutputsOnlyTheChange)
{
    const double rate = 48000.0;
    const size_t stepAt = 100;

    // Unity everything: the change is silence.
    {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[Focus::delta] = 1.0f;
        Stereo s = sine (440.0, rate, 4096, 0.7f);
        process (f, s, rate);
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_EQ (s.left[i], 0.0f) << i;
    }

    // An onset boost comes out alone, at mix 1 and scaled by a lower mix.
    for (float mixValue : { 1.0f, 0.5f })
    {
        const Stereo in = dcStep (24000, stepAt, 0.5f);
        Focus shaped, delta;
        for (Focus* f : { &shaped, &delta })
        {
            f->prepare (rate, 512);
            setPlain (*f);
            f->params[Focus::att] = 1.0f;
            f->params[Focus::mix] = mixValue;
        }
        delta.params[Focus::delta] = 1.0f;
        Stereo a = in, d = in;
        process (shaped, a, rate);
        process (delta, d, rate);
        for (size_t i = 0; i < in.size(); i += 97)
        {
            // shaped = (1 - mix) v + mix g v, delta = (1 - mix) v + mix (g v - v)
            ASSERT_NEAR (d.left[i], a.left[i] - mixValue * in.left[i], 1e-5f) << i;
        }
        EXPECT_GT (d.left[stepAt + 50], 0.5f * mixValue);
        EXPECT_NEAR (d.left[in.size() - 1], (1.0f - mixValue) * 0.5f, 0.01f);
    }
}
