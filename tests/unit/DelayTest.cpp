#include "ModuleParams.h"
#include "StereoSignals.h"

#include "dsp/Delay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace veltra::test;
using veltra::dsp::Delay;

namespace
{
// Wet only, free time, stereo routing, no feedback and nothing that colours or moves the echo.
void setPlain (Delay& d, float timeMs)
{
    setParams (d, veltra::ModuleId::Delay, Column::defaults);
    applySettings (d, Settings { { Delay::sync, 0.0f }, { Delay::timeMs, timeMs }, { Delay::ratio, 1.0f },
                                 { Delay::feedback, 0.0f }, { Delay::color, 0.0f }, { Delay::mix, 1.0f },
                                 { Delay::toneHz, 20000.0f }, { Delay::lowCutHz, 20.0f }, { Delay::width, 1.0f },
                                 { Delay::pan, 0.0f }, { Delay::modDepth, 0.0f }, { Delay::mode, 1.0f },
                                 { Delay::saturate, 0.0f }, { Delay::duck, 0.0f }, { Delay::freeze, 0.0f },
                                 { Delay::reverse, 0.0f } });
}

// Runs samples [from, to) of s through the delay, in place, at a tempo.
void run (Delay& d, Stereo& s, double fs, double bpm = 120.0, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, s.size());
    Stereo part (to - from);
    std::copy (s.left.begin() + (long) from, s.left.begin() + (long) to, part.left.begin());
    std::copy (s.right.begin() + (long) from, s.right.begin() + (long) to, part.right.begin());
    Transport host;
    host.bpm = bpm;
    process (d, part, fs, host);
    std::copy (part.left.begin(), part.left.end(), s.left.begin() + (long) from);
    std::copy (part.right.begin(), part.right.end(), s.right.begin() + (long) from);
}

int peakIndex (const std::vector<float>& x)
{
    return (int) std::distance (x.begin(), std::max_element (x.begin(), x.end(), [] (float a, float b)
                                                             { return std::abs (a) < std::abs (b); }));
}

// A 20 ms Hann-shaped 1 kHz burst at the start of both channels.
void addBurst (Stereo& s, double fs, int at = 0, float amplitude = 0.5f)
{
    const int n = (int) (0.02 * fs);
    for (int i = 0; i < n; ++i)
    {
        const float v = amplitude * (float) ((0.5 - 0.5 * std::cos (2.0 * M_PI * i / n)) * std::sin (2.0 * M_PI * 1000.0 * i / fs));
        s.left[(size_t) (at + i)] = v;
        s.right[(size_t) (at + i)] = v;
    }
}

// Each pass through a line lies a few samples behind the nominal time: the taps are read before the write.
constexpr int echoSlack = 4;
} // namespace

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
        d.params[Delay::sync] = c.syncOn;
        d.params[Delay::note] = c.noteIndex;
        d.prepare (c.fs, 512);

        Stereo s ((size_t) (c.fs * (c.seconds + 0.05)));
        s.left[0] = s.right[0] = 1.0f;
        run (d, s, c.fs, c.bpm);

        const double expected = c.seconds * c.fs;
        EXPECT_NEAR (peakIndex (s.left), expected, echoSlack) << c.what;
        EXPECT_NEAR (peakIndex (s.right), expected, echoSlack) << c.what;
        EXPECT_GT (peak (s.left), 0.9f) << c.what;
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
        d.params[Delay::mode] = c.routing;
        d.params[Delay::sync] = c.syncOn;
        d.params[Delay::note] = 0.0f;
        d.params[Delay::ratio] = c.ratioValue;
        d.prepare (fs, 512);

        // The voice on the right only: mono routing still echoes it on both sides.
        Stereo s ((size_t) (fs * (std::max (c.leftSeconds, c.rightSeconds) + 0.05)));
        s.left[0] = 1.0f;
        s.right[0] = 1.0f;
        if (c.routing == 0.0f)
            s.left[0] = 0.0f;
        run (d, s, fs, 30.0);

        EXPECT_NEAR (peakIndex (s.left), c.leftSeconds * fs, echoSlack) << c.what;
        EXPECT_NEAR (peakIndex (s.right), c.rightSeconds * fs, echoSlack) << c.what;
        EXPECT_NEAR (peak (s.left), c.routing == 0.0f ? 0.5f : 1.0f, 0.01f) << c.what;
    }
}

TEST (Delay, PingPongAlternatesSides)
{
    const double fs = 48000.0;
    Delay d;
    setPlain (d, 100.0f);
    d.params[Delay::mode] = 2.0f;
    d.params[Delay::ratio] = 1.5f;
    d.params[Delay::feedback] = 0.8f;
    d.prepare (fs, 512);

    Stereo s ((size_t) (fs * 1.0));
    s.left[0] = 1.0f;  // left only: the voice enters the left line as its mono sum
    run (d, s, fs);

    // Left at tL, right at tL + tR, left at 2 tL + tR, right at 2 (tL + tR) ...
    const double tL = 0.1 * fs, tR = 0.15 * fs;
    const double times[] = { tL, tL + tR, 2 * tL + tR, 2 * (tL + tR), 3 * tL + 2 * tR };
    for (int k = 0; k < 5; ++k)
    {
        const auto& echo = k % 2 == 0 ? s.left : s.right;
        const auto& other = k % 2 == 0 ? s.right : s.left;
        const int from = (int) times[k] - 10, to = (int) times[k] + 10 + echoSlack * (k + 1);
        const float loudest = peak (echo, (size_t) from, (size_t) to);
        EXPECT_GT (loudest, 0.5f * 0.7f * std::pow (0.8f, (float) k)) << "echo " << k;
        EXPECT_LT (peak (other, (size_t) from, (size_t) to), 0.02f * loudest) << "echo " << k;
    }
    // Nothing sounds between the echoes.
    EXPECT_LT (peak (s.left, 20, (size_t) tL - 10), 1e-6f);
    EXPECT_LT (peak (s.right, 20, (size_t) (tL + tR) - 10), 0.01f);
}

TEST (Delay, FeedbackScalesEachRepeat)
{
    struct Case { float fbValue; double expected; };
    const Case cases[] = { { 0.0f, 0.0 }, { 0.5f, 0.5 }, { 0.9f, 0.9 }, { 1.0f, 0.98 } };

    const double fs = 48000.0;
    const auto period = (size_t) (0.1 * fs);
    for (const auto& c : cases)
    {
        Delay d;
        setPlain (d, 100.0f);
        d.params[Delay::feedback] = c.fbValue;
        d.prepare (fs, 512);

        Stereo s ((size_t) (fs * 0.45));
        addBurst (s, fs);
        run (d, s, fs);

        const double first = rms (s.left, period, 2 * period);
        const double second = rms (s.left, 2 * period, 3 * period);
        const double third = rms (s.left, 3 * period, 4 * period);
        EXPECT_NEAR (second / first, c.expected, 0.01) << "feedback " << c.fbValue;
        EXPECT_NEAR (third / first, c.expected * c.expected, 0.01) << "feedback " << c.fbValue;
    }
}

TEST (Delay, FreezeHoldsTheRepeatsAndShutsTheInput)
{
    const double fs = 48000.0;
    const auto period = (size_t) (0.1 * fs);
    Delay d;
    setPlain (d, 100.0f);
    d.params[Delay::feedback] = 0.3f;
    d.prepare (fs, 512);

    Stereo s ((size_t) (fs * 1.6));
    addBurst (s, fs);
    run (d, s, fs, 120.0, 0, 3072);

    // Frozen, with a loud new voice that must not get in.
    const Stereo voice = noise (s.size(), 0.8f, 1u);
    for (size_t i = 3072; i < s.left.size(); ++i)
    {
        s.left[i] = voice.left[i];
        s.right[i] = voice.right[i];
    }
    d.params[Delay::freeze] = 1.0f;
    const size_t thawAt = 12 * period;
    run (d, s, fs, 120.0, 3072, thawAt);

    const double first = rms (s.left, period, 2 * period);
    ASSERT_GT (first, 0.05);
    for (size_t k = 2; k < 12; ++k)
        EXPECT_NEAR (rms (s.left, k * period, (k + 1) * period) / first, 1.0, 1e-3) << "repeat " << k;

    // Between the held repeats (the burst is 20 ms long) there is no trace of the new voice.
    for (size_t k = 1; k < 12; ++k)
        EXPECT_LT (peak (s.left, k * period + (size_t) (0.025 * fs), (k + 1) * period), 1e-6f) << "gap " << k;

    // Thawed: feedback and input come back, the held burst decays.
    d.params[Delay::freeze] = 0.0f;
    for (size_t i = thawAt; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.0f;
    run (d, s, fs, 120.0, thawAt);
    EXPECT_NEAR (rms (s.left, 13 * period, 14 * period) / first, 0.3, 0.02);
}

TEST (Delay, DuckingLowersTheEchoesWhileTheVoiceIsLoud)
{
    struct Case { float amplitude; double minRatio, maxRatio; };
    const Case cases[] = { { 0.5f, 0.29, 0.31 }, { 0.05f, 0.8, 0.87 } };

    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        Stereo outputs[2] = { Stereo ((size_t) (2.5 * fs)), Stereo ((size_t) (2.5 * fs)) };
        for (int duckOn = 0; duckOn < 2; ++duckOn)
        {
            Stereo& s = outputs[duckOn];
            for (int i = 0; i < (int) fs; ++i)
                s.left[(size_t) i] = s.right[(size_t) i] = c.amplitude * (float) std::sin (2.0 * M_PI * 1000.0 * i / fs);

            Delay d;
            setPlain (d, 50.0f);
            d.params[Delay::feedback] = 0.9f;
            d.params[Delay::duck] = (float) duckOn;
            d.prepare (fs, 512);
            run (d, s, fs);
        }

        // The echoes are the same with and without ducking, so the ratio is the ducking gain.
        const auto window = (size_t) (0.3 * fs);
        auto ratioFrom = [&] (double seconds)
        {
            const auto from = (size_t) (seconds * fs);
            return rms (outputs[1].left, from, from + window) / rms (outputs[0].left, from, from + window);
        };
        const double whileLoud = ratioFrom (0.7);
        const double afterwards = ratioFrom (2.0);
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
        Stereo s ((size_t) (1.5 * fs));
        for (size_t i = 0; i < s.left.size(); ++i)
            s.left[i] = s.right[i] = 0.5f * ((float) (i % 97) / 97.0f - 0.5f);
        const double inputRms = rms (s.left, 0, s.size());

        Delay d;
        setPlain (d, 200.0f);
        d.params[Delay::reverse] = (float) reversed;
        d.prepare (fs, 512);
        run (d, s, fs);

        int rising = 0, falling = 0;
        for (size_t i = (size_t) fs; i + 1 < s.left.size(); ++i)
            (s.left[i + 1] > s.left[i] ? rising : falling)++;
        const double risingShare = (double) rising / (rising + falling);
        if (reversed)
            EXPECT_LT (risingShare, 0.1);
        else
            EXPECT_GT (risingShare, 0.9);

        const double level = rms (s.left, (size_t) fs, (size_t) (1.5 * fs)) / inputRms;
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
        d.params[Delay::pan] = c.panValue;
        d.params[Delay::mix] = c.mixValue;
        d.prepare (fs, 512);

        Stereo s (1024);
        s.left[0] = s.right[0] = 1.0f;
        run (d, s, fs);
        EXPECT_NEAR (s.left[0], c.dry, 1e-6f);
        EXPECT_NEAR (peak (s.left, 400, 1024), c.leftEcho, 1e-4f) << "pan " << c.panValue << " mix " << c.mixValue;
        EXPECT_NEAR (peak (s.right, 400, 1024), c.rightEcho, 1e-4f) << "pan " << c.panValue << " mix " << c.mixValue;
    }
}
