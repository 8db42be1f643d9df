#include "dsp/Focus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using veltra::dsp::BlockContext;
using veltra::dsp::Focus;

namespace
{
enum { kBand = 0, kAtt, kSus, kSpeed, kOut, kMix, kClip, kDelta };

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo (size_t n = 0) : l (n, 0.0f), r (n, 0.0f) {}
    size_t size() const { return l.size(); }
};

void setDefaults (Focus& f)
{
    const float defaults[] = { 0.0f, 0.35f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f };
    std::copy (std::begin (defaults), std::end (defaults), f.params);
}

// Neutral shaping: no attack or sustain change, no clip, no delta.
void setPlain (Focus& f)
{
    setDefaults (f);
    f.params[kAtt] = 0.0f;
    f.params[kClip] = 0.0f;
}

void run (Focus& f, Stereo& s, double rate = 48000.0, int block = 512)
{
    BlockContext ctx;
    ctx.sampleRate = rate;
    for (size_t pos = 0; pos < s.size(); pos += (size_t) block)
    {
        ctx.numSamples = (int) std::min ((size_t) block, s.size() - pos);
        f.process (s.l.data() + pos, s.r.data() + pos, ctx);
    }
}

// Silence, then a step to a steady value.
Stereo dcStep (size_t n, size_t at, float value)
{
    Stereo s (n);
    for (size_t i = at; i < n; ++i)
        s.l[i] = s.r[i] = value;
    return s;
}

// A plucked envelope: instant rise, exponential decay.
Stereo decay (size_t n, double rate, float amp, double tauSeconds)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.l[i] = s.r[i] = amp * (float) std::exp (-(double) i / (tauSeconds * rate));
    return s;
}

Stereo sine (size_t n, double freq, double rate, float amp)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.l[i] = amp * (float) std::sin (2.0 * M_PI * freq * (double) i / rate);
        s.r[i] = amp * (float) std::cos (2.0 * M_PI * freq * 1.3 * (double) i / rate);
    }
    return s;
}

float gainAt (const Stereo& in, const Stereo& out, size_t i) { return out.l[i] / in.l[i]; }
} // namespace

TEST (Focus, MixZeroLeavesSignalUntouched)
{
    const Stereo in = sine (4096, 330.0, 48000.0, 0.9f);
    for (float delta : { 0.0f, 1.0f })
    {
        Focus f;
        f.prepare (48000.0, 512);
        setDefaults (f);
        f.params[kAtt] = 1.0f;
        f.params[kSus] = -1.0f;
        f.params[kOut] = 12.0f;
        f.params[kDelta] = delta;
        f.params[kMix] = 0.0f;
        Stereo s = in;
        run (f, s);
        EXPECT_EQ (s.l, in.l);
        EXPECT_EQ (s.r, in.r);
    }
}

TEST (Focus, ResetClearsTailsAndSilenceStaysSilent)
{
    const Stereo pluck = decay (9600, 48000.0, 0.8f, 0.05);
    for (int band = 0; band < 4; ++band)
    {
        Focus fresh, used;
        for (Focus* f : { &fresh, &used })
        {
            f->prepare (48000.0, 512);
            setDefaults (*f);
            f->params[kBand] = (float) band;
            f->params[kAtt] = 1.0f;
            f->params[kSus] = 1.0f;
            f->params[kDelta] = 1.0f;
            f->params[kMix] = 0.7f;
        }

        Stereo warmUp = sine (4800, 150.0, 48000.0, 1.0f);
        run (used, warmUp);
        used.reset();

        Stereo silence (2048);
        run (used, silence);
        for (size_t i = 0; i < silence.size(); ++i)
            ASSERT_TRUE (silence.l[i] == 0.0f && silence.r[i] == 0.0f) << "band " << band << " sample " << i;

        used.reset();
        Stereo a = pluck, b = pluck;
        run (fresh, a);
        run (used, b);
        EXPECT_EQ (a.l, b.l) << "band " << band;
        EXPECT_EQ (a.r, b.r) << "band " << band;
    }
}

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
        f.params[kOut] = c.outDb;
        f.params[kClip] = c.clip ? 1.0f : 0.0f;
        Stereo s = dcStep (2000, 0, c.input);
        run (f, s);
        for (size_t i : { (size_t) 0, (size_t) 1999 })
        {
            EXPECT_NEAR (s.l[i], c.expected, 1e-4f) << c.outDb << " dB, clip " << c.clip << ", in " << c.input;
            EXPECT_NEAR (s.r[i], c.expected, 1e-4f);
        }
        if (c.clip)
        {
            EXPECT_LT (std::abs (s.l[1999]), 1.0f / 1.05f);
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
        f.params[kAtt] = amount;
        Stereo s = in;
        run (f, s, rate);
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
    EXPECT_EQ (boosted.l, boosted.r);
}

TEST (Focus, SlowerSpeedLengthensTheOnsetBoost)
{
    const double rate = 48000.0;
    const Stereo in = dcStep ((size_t) (0.3 * rate), 0, 0.5f);
    auto boostedSamples = [&] (float speed) {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[kAtt] = 1.0f;
        f.params[kSpeed] = speed;
        Stereo s = in;
        run (f, s, rate);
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
        f.params[kSus] = amount;
        f.params[kSpeed] = speed;
        Stereo s = in;
        run (f, s, rate);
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
        in.l[i] = in.r[i] = 0.4f * (float) std::sin (2.0 * M_PI * 8000.0 * t)
                            + (i >= onset ? 0.5f * (float) std::sin (2.0 * M_PI * 100.0 * (t - 0.3)) : 0.0f);
    }

    auto onsetGainRise = [&] (int band) {
        Focus f;
        f.prepare (rate, 512);
        setPlain (f);
        f.params[kBand] = (float) band;
        f.params[kAtt] = 1.0f;
        Stereo s = in;
        BlockContext ctx;
        ctx.sampleRate = rate;
        ctx.numSamples = 1;
        float before = 0.0f, peak = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            f.process (&s.l[i], &s.r[i], ctx);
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
        f.params[kDelta] = 1.0f;
        Stereo s = sine (4096, 440.0, rate, 0.7f);
        run (f, s, rate);
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_EQ (s.l[i], 0.0f) << i;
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
            f->params[kAtt] = 1.0f;
            f->params[kMix] = mixValue;
        }
        delta.params[kDelta] = 1.0f;
        Stereo a = in, d = in;
        run (shaped, a, rate);
        run (delta, d, rate);
        for (size_t i = 0; i < in.size(); i += 97)
        {
            // shaped = (1 - mix) v + mix g v, delta = (1 - mix) v + mix (g v - v)
            ASSERT_NEAR (d.l[i], a.l[i] - mixValue * in.l[i], 1e-5f) << i;
        }
        EXPECT_GT (d.l[stepAt + 50], 0.5f * mixValue);
        EXPECT_NEAR (d.l[in.size() - 1], (1.0f - mixValue) * 0.5f, 0.01f);
    }
}

TEST (Focus, OutputStaysFiniteAtEveryParameterExtreme)
{
    const float lo[8] = { 0, -1, -1, 0, -12, 0, 0, 0 };
    const float hi[8] = { 3, 1, 1, 1, 12, 1, 1, 1 };
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Stereo src (1024);
        for (size_t i = 0; i < src.size(); ++i)
        {
            const float env = (i % 256) < 8 ? 4.0f : 0.02f;   // hot clicks over a quiet bed
            src.l[i] = env * (float) std::sin (0.37 * (double) i);
            src.r[i] = -env * (float) std::sin (0.11 * (double) i);
        }
        for (int band = 0; band < 4; ++band)
            for (int mask = 0; mask < 128; ++mask)
            {
                Focus f;
                f.prepare (rate, 256);
                f.params[kBand] = (float) band;
                for (int k = 1; k < 8; ++k)
                    f.params[k] = (mask >> (k - 1)) & 1 ? hi[k] : lo[k];
                Stereo s = src;
                run (f, s, rate, 256);
                for (size_t i = 0; i < s.size(); ++i)
                    ASSERT_TRUE (std::isfinite (s.l[i]) && std::isfinite (s.r[i]))
                        << rate << " Hz, band " << band << ", mask " << mask << ", sample " << i;
                ASSERT_TRUE (std::isfinite (f.level));
            }
    }
}
