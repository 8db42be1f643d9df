#include "dsp/Delay.h"
#include "processor/ParamTable.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using veltra::dsp::BlockContext;
using veltra::dsp::Delay;

namespace
{
enum DelayParam
{
    syncOn = 0, note, ms, ratio, feedback, color, mix, toneHz, lowCutHz, width, pan,
    modRate, modDepth, mode, saturate, duck, freeze, reverse, numDelayParams
};

constexpr double pi = 3.141592653589793;

std::vector<const veltra::ParamSpec*> delaySpecs()
{
    std::vector<const veltra::ParamSpec*> rows;
    for (const auto& spec : veltra::getParamSpecs())
        if (std::strncmp (spec.id, "dly_", 4) == 0 && std::strcmp (spec.id, "dly_on") != 0)
            rows.push_back (&spec);
    return rows;
}

void setDefaults (Delay& d)
{
    const auto rows = delaySpecs();
    for (size_t k = 0; k < rows.size(); ++k)
        d.params[k] = rows[k]->defaultValue;
}

// Wet only, free time, stereo routing, no feedback and nothing that colours or moves the echo.
void setPlain (Delay& d, float timeMs)
{
    setDefaults (d);
    d.params[syncOn] = 0.0f;
    d.params[ms] = timeMs;
    d.params[ratio] = 1.0f;
    d.params[feedback] = 0.0f;
    d.params[color] = 0.0f;
    d.params[mix] = 1.0f;
    d.params[toneHz] = 20000.0f;
    d.params[lowCutHz] = 20.0f;
    d.params[width] = 1.0f;
    d.params[pan] = 0.0f;
    d.params[modDepth] = 0.0f;
    d.params[mode] = 1.0f;
    d.params[saturate] = 0.0f;
    d.params[duck] = 0.0f;
    d.params[freeze] = 0.0f;
    d.params[reverse] = 0.0f;
}

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo (int n) : l ((size_t) n, 0.0f), r ((size_t) n, 0.0f) {}
};

Stereo makeNoise (int n, float amplitude, uint32_t seed = 1)
{
    veltra::dsp::XorShift32 rng;
    rng.s = seed;
    Stereo s (n);
    for (int i = 0; i < n; ++i)
    {
        s.l[(size_t) i] = amplitude * rng.nextBipolar();
        s.r[(size_t) i] = amplitude * rng.nextBipolar();
    }
    return s;
}

// Processes [start, end) of s in blocks.
void run (Delay& d, Stereo& s, double fs, double bpm = 120.0, int start = 0, int end = -1, int blockSize = 512)
{
    juce::ScopedNoDenormals noDenormals;
    if (end < 0)
        end = (int) s.l.size();
    BlockContext ctx;
    ctx.sampleRate = fs;
    ctx.bpm = bpm;
    for (int pos = start; pos < end; pos += blockSize)
    {
        ctx.numSamples = std::min (blockSize, end - pos);
        d.process (s.l.data() + pos, s.r.data() + pos, ctx);
    }
}

int peakIndex (const std::vector<float>& x)
{
    return (int) std::distance (x.begin(), std::max_element (x.begin(), x.end(), [] (float a, float b)
                                                             { return std::abs (a) < std::abs (b); }));
}

float peakIn (const std::vector<float>& x, int from, int to)
{
    float peak = 0.0f;
    for (int i = std::max (from, 0); i < std::min (to, (int) x.size()); ++i)
        peak = std::max (peak, std::abs (x[(size_t) i]));
    return peak;
}

double rms (const std::vector<float>& x, int start, int n)
{
    double sum = 0.0;
    for (int i = start; i < start + n; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / n);
}

// A 20 ms Hann-shaped 1 kHz burst at the start of both channels.
void addBurst (Stereo& s, double fs, int at = 0, float amplitude = 0.5f)
{
    const int n = (int) (0.02 * fs);
    for (int i = 0; i < n; ++i)
    {
        const float v = amplitude * (float) ((0.5 - 0.5 * std::cos (2.0 * pi * i / n)) * std::sin (2.0 * pi * 1000.0 * i / fs));
        s.l[(size_t) (at + i)] = v;
        s.r[(size_t) (at + i)] = v;
    }
}

// Each pass through a line lies a few samples behind the nominal time: the taps are read before the write.
constexpr int echoSlack = 4;
} // namespace

TEST (Delay, MixZeroReturnsTheDryInputExactly)
{
    for (float routing : { 0.0f, 1.0f, 2.0f })
        for (float reversed : { 0.0f, 1.0f })
        {
            Delay d;
            setDefaults (d);
            d.params[mode] = routing;
            d.params[reverse] = reversed;
            d.params[feedback] = 0.9f;
            d.params[mix] = 0.0f;
            d.params[ms] = 20.0f;
            d.params[syncOn] = 0.0f;
            d.prepare (48000.0, 512);

            const Stereo input = makeNoise (9600, 1.0f);
            Stereo s = input;
            run (d, s, 48000.0);
            EXPECT_EQ (s.l, input.l) << "mode " << routing << " reverse " << reversed;
            EXPECT_EQ (s.r, input.r) << "mode " << routing << " reverse " << reversed;
        }
}

TEST (Delay, SilenceStaysSilentAndResetClearsTails)
{
    for (float reversed : { 0.0f, 1.0f })
    {
        Delay d;
        setDefaults (d);
        d.params[reverse] = reversed;
        d.params[feedback] = 0.95f;
        d.prepare (48000.0, 512);

        Stereo silence (9600);
        run (d, silence, 48000.0);
        EXPECT_EQ (peakIn (silence.l, 0, 9600) + peakIn (silence.r, 0, 9600), 0.0f);

        Stereo loud = makeNoise (24000, 1.0f);
        run (d, loud, 48000.0);
        d.reset();

        Stereo after (48000);
        run (d, after, 48000.0);
        EXPECT_EQ (peakIn (after.l, 0, 48000), 0.0f) << "reverse " << reversed;
        EXPECT_EQ (peakIn (after.r, 0, 48000), 0.0f) << "reverse " << reversed;
    }
}

TEST (Delay, StaysFiniteForEveryParameterExtremeAtEveryRate)
{
    const auto rows = delaySpecs();
    ASSERT_EQ ((int) rows.size(), (int) numDelayParams);

    // Each extreme on top of the defaults, of a long reversed echo and of a frozen one.
    struct Base { const char* name; float timeMs; float reversed; float frozen; };
    const Base bases[] = { { "defaults", -1.0f, 0.0f, 0.0f },
                           { "long reverse", 2000.0f, 1.0f, 0.0f },
                           { "freeze", 30.0f, 0.0f, 1.0f } };

    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Delay d;
        d.prepare (fs, 512);
        for (const auto& base : bases)
            for (size_t k = 0; k < rows.size(); ++k)
                for (bool atMax : { false, true })
                {
                    setDefaults (d);
                    if (base.timeMs > 0.0f)
                    {
                        d.params[syncOn] = 0.0f;
                        d.params[ms] = base.timeMs;
                        d.params[ratio] = 1.5f;
                    }
                    d.params[reverse] = base.reversed;
                    d.params[freeze] = base.frozen;
                    d.params[k] = atMax ? rows[k]->maxValue : rows[k]->minValue;
                    d.reset();

                    Stereo s = makeNoise ((int) (fs * 0.15), 4.0f, (uint32_t) (k + 3));
                    run (d, s, fs);
                    for (size_t i = 0; i < s.l.size(); ++i)
                    {
                        ASSERT_TRUE (std::isfinite (s.l[i]) && std::isfinite (s.r[i]))
                            << base.name << " " << rows[k]->id << (atMax ? " max" : " min") << " at " << fs;
                        ASSERT_LT (std::max (std::abs (s.l[i]), std::abs (s.r[i])), 100.0f);
                    }
                }
    }
}

TEST (Delay, EchoSitsAtTheSyncedOrFreeTime)
{
    struct Case { const char* what; float syncOn; float noteIndex; float timeMs; double bpm; double fs; double seconds; };
    const Case cases[] = {
        { "1/8 D at 120 bpm", 1.0f, 7.0f, 999.0f, 120.0, 48000.0, 0.375 },
        { "1/8 T at 100 bpm", 1.0f, 12.0f, 999.0f, 100.0, 44100.0, 0.2 },
        { "note 6.5 rounds to 1/4 D", 1.0f, 6.5f, 999.0f, 120.0, 48000.0, 0.75 },
        { "1/2 D at 30 bpm held at 2 s", 1.0f, 5.0f, 999.0f, 30.0, 48000.0, 2.0 },
        { "tempo below 30 counts as 30", 1.0f, 1.0f, 999.0f, 10.0, 48000.0, 2.0 },
        { "1/32 T at 300 bpm", 1.0f, 14.0f, 999.0f, 300.0, 96000.0, 1.0 / 60.0 },
        { "free 250 ms ignores the tempo", 0.0f, 7.0f, 250.0f, 77.0, 96000.0, 0.25 },
        { "free 1 ms", 0.0f, 7.0f, 1.0f, 120.0, 48000.0, 0.001 },
        { "free 2000 ms", 0.0f, 7.0f, 2000.0f, 120.0, 192000.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        Delay d;
        setPlain (d, c.timeMs);
        d.params[syncOn] = c.syncOn;
        d.params[note] = c.noteIndex;
        d.prepare (c.fs, 512);

        Stereo s ((int) (c.fs * (c.seconds + 0.05)));
        s.l[0] = s.r[0] = 1.0f;
        run (d, s, c.fs, c.bpm);

        const double expected = c.seconds * c.fs;
        EXPECT_NEAR (peakIndex (s.l), expected, echoSlack) << c.what;
        EXPECT_NEAR (peakIndex (s.r), expected, echoSlack) << c.what;
        EXPECT_GT (peakIn (s.l, 0, (int) s.l.size()), 0.9f) << c.what;
    }
}

TEST (Delay, RightSideFollowsTheRatio)
{
    struct Case { const char* what; float routing; float syncOn; float timeMs; float ratioValue;
                  double leftSeconds; double rightSeconds; };
    const Case cases[] = {
        { "stereo 1.5", 1.0f, 0.0f, 200.0f, 1.5f, 0.2, 0.3 },
        { "stereo 0.5", 1.0f, 0.0f, 200.0f, 0.5f, 0.2, 0.1 },
        { "right side may reach 3 s", 1.0f, 1.0f, 0.0f, 1.5f, 2.0, 3.0 },  // 1/2 at 30 bpm: 4 s, held
        { "mono ignores the ratio", 0.0f, 0.0f, 200.0f, 1.5f, 0.2, 0.2 },
    };

    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        Delay d;
        setPlain (d, c.timeMs);
        d.params[mode] = c.routing;
        d.params[syncOn] = c.syncOn;
        d.params[note] = 0.0f;
        d.params[ratio] = c.ratioValue;
        d.prepare (fs, 512);

        // The voice on the right only: mono routing still echoes it on both sides.
        Stereo s ((int) (fs * (std::max (c.leftSeconds, c.rightSeconds) + 0.05)));
        s.l[0] = 1.0f;
        s.r[0] = 1.0f;
        if (c.routing == 0.0f)
            s.l[0] = 0.0f;
        run (d, s, fs, 30.0);

        EXPECT_NEAR (peakIndex (s.l), c.leftSeconds * fs, echoSlack) << c.what;
        EXPECT_NEAR (peakIndex (s.r), c.rightSeconds * fs, echoSlack) << c.what;
        EXPECT_NEAR (peakIn (s.l, 0, (int) s.l.size()), c.routing == 0.0f ? 0.5f : 1.0f, 0.01f) << c.what;
    }
}

TEST (Delay, PingPongAlternatesSides)
{
    const double fs = 48000.0;
    Delay d;
    setPlain (d, 100.0f);
    d.params[mode] = 2.0f;
    d.params[ratio] = 1.5f;
    d.params[feedback] = 0.8f;
    d.prepare (fs, 512);

    Stereo s ((int) (fs * 1.0));
    s.l[0] = 1.0f;  // left only: the voice enters the left line as its mono sum
    run (d, s, fs);

    // Left at tL, right at tL + tR, left at 2 tL + tR, right at 2 (tL + tR) ...
    const double tL = 0.1 * fs, tR = 0.15 * fs;
    const double times[] = { tL, tL + tR, 2 * tL + tR, 2 * (tL + tR), 3 * tL + 2 * tR };
    for (int k = 0; k < 5; ++k)
    {
        const auto& echo = k % 2 == 0 ? s.l : s.r;
        const auto& other = k % 2 == 0 ? s.r : s.l;
        const int from = (int) times[k] - 10, to = (int) times[k] + 10 + echoSlack * (k + 1);
        const float peak = peakIn (echo, from, to);
        EXPECT_GT (peak, 0.5f * 0.7f * std::pow (0.8f, (float) k)) << "echo " << k;
        EXPECT_LT (peakIn (other, from, to), 0.02f * peak) << "echo " << k;
    }
    // Nothing sounds between the echoes.
    EXPECT_LT (peakIn (s.l, 20, (int) tL - 10), 1e-6f);
    EXPECT_LT (peakIn (s.r, 20, (int) (tL + tR) - 10), 0.01f);
}

TEST (Delay, FeedbackScalesEachRepeat)
{
    struct Case { float fbValue; double expected; };
    const Case cases[] = { { 0.0f, 0.0 }, { 0.5f, 0.5 }, { 0.9f, 0.9 }, { 1.0f, 0.98 } };

    const double fs = 48000.0;
    const int period = (int) (0.1 * fs);
    for (const auto& c : cases)
    {
        Delay d;
        setPlain (d, 100.0f);
        d.params[feedback] = c.fbValue;
        d.prepare (fs, 512);

        Stereo s ((int) (fs * 0.45));
        addBurst (s, fs);
        run (d, s, fs);

        const double first = rms (s.l, period, period);
        const double second = rms (s.l, 2 * period, period);
        const double third = rms (s.l, 3 * period, period);
        EXPECT_NEAR (second / first, c.expected, 0.01) << "feedback " << c.fbValue;
        EXPECT_NEAR (third / first, c.expected * c.expected, 0.01) << "feedback " << c.fbValue;
    }
}

TEST (Delay, FreezeHoldsTheRepeatsAndShutsTheInput)
{
    const double fs = 48000.0;
    const int period = (int) (0.1 * fs);
    Delay d;
    setPlain (d, 100.0f);
    d.params[feedback] = 0.3f;
    d.prepare (fs, 512);

    Stereo s ((int) (fs * 1.6));
    addBurst (s, fs);
    run (d, s, fs, 120.0, 0, 3072);

    // Frozen, with a loud new voice that must not get in.
    const Stereo voice = makeNoise ((int) s.l.size(), 0.8f);
    for (size_t i = 3072; i < s.l.size(); ++i)
    {
        s.l[i] = voice.l[i];
        s.r[i] = voice.r[i];
    }
    d.params[freeze] = 1.0f;
    const int thawAt = 12 * period;
    run (d, s, fs, 120.0, 3072, thawAt);

    const double first = rms (s.l, period, period);
    ASSERT_GT (first, 0.05);
    for (int k = 2; k < 12; ++k)
        EXPECT_NEAR (rms (s.l, k * period, period) / first, 1.0, 1e-3) << "repeat " << k;

    // Between the held repeats (the burst is 20 ms long) there is no trace of the new voice.
    for (int k = 1; k < 12; ++k)
        EXPECT_LT (peakIn (s.l, k * period + (int) (0.025 * fs), (k + 1) * period), 1e-6f) << "gap " << k;

    // Thawed: feedback and input come back, the held burst decays.
    d.params[freeze] = 0.0f;
    for (size_t i = (size_t) thawAt; i < s.l.size(); ++i)
        s.l[i] = s.r[i] = 0.0f;
    run (d, s, fs, 120.0, thawAt);
    EXPECT_NEAR (rms (s.l, 13 * period, period) / first, 0.3, 0.02);
}

TEST (Delay, DuckingLowersTheEchoesWhileTheVoiceIsLoud)
{
    struct Case { float amplitude; double minRatio, maxRatio; };
    const Case cases[] = { { 0.5f, 0.29, 0.31 }, { 0.05f, 0.8, 0.87 } };

    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        Stereo outputs[2] = { Stereo ((int) (2.5 * fs)), Stereo ((int) (2.5 * fs)) };
        for (int duckOn = 0; duckOn < 2; ++duckOn)
        {
            Stereo& s = outputs[duckOn];
            for (int i = 0; i < (int) fs; ++i)
                s.l[(size_t) i] = s.r[(size_t) i] = c.amplitude * (float) std::sin (2.0 * pi * 1000.0 * i / fs);

            Delay d;
            setPlain (d, 50.0f);
            d.params[feedback] = 0.9f;
            d.params[duck] = (float) duckOn;
            d.prepare (fs, 512);
            run (d, s, fs);
        }

        // The echoes are the same with and without ducking, so the ratio is the ducking gain.
        const int window = (int) (0.3 * fs);
        const double whileLoud = rms (outputs[1].l, (int) (0.7 * fs), window) / rms (outputs[0].l, (int) (0.7 * fs), window);
        const double afterwards = rms (outputs[1].l, (int) (2.0 * fs), window) / rms (outputs[0].l, (int) (2.0 * fs), window);
        EXPECT_GE (whileLoud, c.minRatio) << "amplitude " << c.amplitude;
        EXPECT_LE (whileLoud, c.maxRatio) << "amplitude " << c.amplitude;
        EXPECT_GT (afterwards, 0.95) << "amplitude " << c.amplitude;
    }
}

TEST (Delay, ReversePlaysTheRepeatsBackwards)
{
    // A rising sawtooth comes back rising when played forwards and falling when reversed.
    const double fs = 48000.0;
    for (int reversed = 0; reversed < 2; ++reversed)
    {
        Stereo s ((int) (1.5 * fs));
        for (size_t i = 0; i < s.l.size(); ++i)
            s.l[i] = s.r[i] = 0.5f * ((float) (i % 97) / 97.0f - 0.5f);
        const double inputRms = rms (s.l, 0, (int) s.l.size());

        Delay d;
        setPlain (d, 200.0f);
        d.params[reverse] = (float) reversed;
        d.prepare (fs, 512);
        run (d, s, fs);

        int rising = 0, falling = 0;
        for (size_t i = (size_t) fs; i + 1 < s.l.size(); ++i)
            (s.l[i + 1] > s.l[i] ? rising : falling)++;
        const double risingShare = (double) rising / (rising + falling);
        if (reversed)
            EXPECT_LT (risingShare, 0.1);
        else
            EXPECT_GT (risingShare, 0.9);

        const double level = rms (s.l, (int) fs, (int) (0.5 * fs)) / inputRms;
        EXPECT_GT (level, reversed ? 0.9 : 0.99);
        EXPECT_LT (level, reversed ? 1.45 : 1.01);
    }
}

TEST (Delay, PanAndMixBalanceTheWetSignal)
{
    const double fs = 48000.0;
    struct Case { float panValue, mixValue; float leftEcho, rightEcho, dry; };
    const Case cases[] = { { 1.0f, 0.5f, 0.0f, 1.0f, 1.0f },
                           { -0.5f, 0.5f, 1.0f, 0.5f, 1.0f },
                           { 0.0f, 0.25f, 0.5f, 0.5f, 1.0f },
                           { 0.0f, 0.75f, 1.0f, 1.0f, 0.5f } };
    for (const auto& c : cases)
    {
        Delay d;
        setPlain (d, 10.0f);
        d.params[pan] = c.panValue;
        d.params[mix] = c.mixValue;
        d.prepare (fs, 512);

        Stereo s (1024);
        s.l[0] = s.r[0] = 1.0f;
        run (d, s, fs);
        EXPECT_NEAR (s.l[0], c.dry, 1e-6f);
        EXPECT_NEAR (peakIn (s.l, 400, 1024), c.leftEcho, 1e-4f) << "pan " << c.panValue << " mix " << c.mixValue;
        EXPECT_NEAR (peakIn (s.r, 400, 1024), c.rightEcho, 1e-4f) << "pan " << c.panValue << " mix " << c.mixValue;
    }
}
