#include "dsp/CubicPair.h"
#include "dsp/CubicTap.h"
#include "dsp/DspRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace veltra;
using namespace veltra::dsp;

TEST (NoteLength, TableAndClamps)
{
    const double expected[15] = { 2, 1, 0.5, 0.25, 0.125, 3, 1.5, 0.75, 0.375, 0.1875,
                                  4.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 12 };
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR (noteLengthBeats (i), expected[i], 1e-12) << i;
    EXPECT_EQ (noteLengthBeats (-1), 2.0);
    EXPECT_EQ (noteLengthBeats (20), noteLengthBeats (14));
}

TEST (ModuleIds, OnSwitchClampsIndex)
{
    EXPECT_EQ (moduleOnParamId (-3), "sat_on");
    EXPECT_EQ (moduleOnParamId (4), "rev_on");
    EXPECT_EQ (moduleOnParamId (12), "noi_on");
}

TEST (DelayLine, AllocationAndCubicRead)
{
    DelayLine line;
    line.allocate (0);
    EXPECT_EQ (line.buffer.size(), 4u);
    EXPECT_EQ (line.mask, 3);
    line.allocate (17280);
    EXPECT_EQ (line.buffer.size(), 32768u);

    line.allocate (64);
    for (int i = 1; i <= 100; ++i)
        line.write ((float) i);   // most recent write is 100

    // Whole-number delays return stored samples exactly; out-of-range delays are clamped.
    EXPECT_EQ (line.readCubic (1.0f), 99.0f);
    EXPECT_EQ (line.readCubic (5.0f), 95.0f);
    EXPECT_EQ (line.readCubic (0.25f), line.readCubic (1.0f));
    EXPECT_EQ (line.readCubic (1.0e6f), line.readCubic ((float) (line.mask - 4)));
    // On a ramp the cubic read interpolates linearly.
    EXPECT_NEAR (line.readCubic (2.5f), 97.5f, 1e-4f);

    line.clear();
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.readCubic (3.0f), 0.0f);
}

// The runs and pairs of reads are DelayLine::readCubicAhead's steps side by side: the same float, bit for bit,
// for fractions, whole numbers, the clamps at both ends, and reads whose four samples straddle the start
// of the ring.
TEST (DelayLine, EveryCubicReadRoutineGivesTheSameSample)
{
    DelayLine first, second;
    first.allocate (200);
    second.allocate (200);
    XorShift32 noise;
    for (int i = 0; i < 300; ++i)
    {
        first.write (noise.nextBipolar());
        second.write (noise.nextBipolar());
    }
    const float maxDelay = (float) (first.mask - 4);
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    constexpr int n = 19;   // four at a time and a tail
    for (int start = 0; start <= first.mask; start += 3)
    {
        first.writeIndex = second.writeIndex = start;
        float delays[n], reversed[n], slow[n], runOut[n], slowOut[n];
        for (int m = 0; m < n; ++m)
        {
            delays[m] = 0.5f + (float) m * 13.37f + (float) start * 0.011f;   // below 1 .. past the top
            reversed[m] = delays[n - 1 - m];
            slow[m] = 20.0f + (float) m * 0.07f + (float) start * 0.31f;      // whole parts shared by runs of reads
        }
        delays[3] = (float) n;
        delays[7] = 1.0e6f;
        readCubicRun (first.buffer.data(), first.mask, start, delays, runOut, n);
        readCubicRun (first.buffer.data(), first.mask, start, slow, slowOut, n);
        for (int m = 0; m < n; ++m)
        {
            const float expected = first.readCubicAhead (delays[m], m);
            EXPECT_TRUE (sameBits (runOut[m], expected)) << "run, start " << start << ", read " << m;
            EXPECT_TRUE (sameBits (slowOut[m], first.readCubicAhead (slow[m], m))) << "slow run, start " << start << ", read " << m;

            const FloatPair pair = readCubicPair (first.buffer.data(), second.buffer.data(), first.mask, start,
                                                  FloatPair::of (delays[m], reversed[m]), FloatPair::both (maxDelay));
            EXPECT_TRUE (sameBits (pair.first(), first.readCubic (delays[m]))) << "pair, start " << start;
            EXPECT_TRUE (sameBits (pair.second(), second.readCubic (reversed[m]))) << "pair, start " << start;
        }
    }
}

TEST (AllPass, PassesEnergyUnchanged)
{
    AllPass ap;
    ap.line.allocate (100);
    ap.gain = 0.6f;
    double inEnergy = 0, outEnergy = 0;
    for (int i = 0; i < 4000; ++i)
    {
        const float x = i == 0 ? 1.0f : 0.0f;
        const float y = ap.process (x, 37.0f);
        inEnergy += x * x;
        outEnergy += y * y;
    }
    EXPECT_NEAR (outEnergy, inEnergy, 1e-4);
}

TEST (Svf, CoefficientClampsAndResponse)
{
    struct Case { float cutoff, q; float expectedFc, expectedK; };
    const Case cases[] = { { 5.0f, 0.707f, 10.0f, 1.0f / 0.707f },
                           { 30000.0f, 0.707f, 21600.0f, 1.0f / 0.707f },
                           { 1000.0f, 0.0f, 1000.0f, 20.0f } };
    for (const auto& c : cases)
    {
        Svf f;
        f.setCoefficients (c.cutoff, c.q, 48000.0);
        EXPECT_NEAR (f.g, std::tan (c.expectedFc * 3.1415927f / 48000.0f), 1e-5f) << c.cutoff;
        EXPECT_NEAR (f.k, c.expectedK, 1e-5f);
    }

    // DC passes the low-pass and is removed by the high-pass.
    Svf f;
    f.setCoefficients (1000.0f, 0.707f, 48000.0);
    Svf::Outputs o {};
    for (int i = 0; i < 5000; ++i)
        o = f.process (1.0f);
    EXPECT_NEAR (o.low, 1.0f, 1e-4f);
    EXPECT_NEAR (o.high, 0.0f, 1e-4f);
}

TEST (Lfo, SyncIndexPhaseAndFreeRate)
{
    BlockContext ctx;
    ctx.sampleRate = 48000.0;
    ctx.bpm = 120.0;
    ctx.numSamples = 480;

    struct Case { float rate; double beats; };
    for (const auto& c : { Case { 0.5f, 2.0 / 3.0 }, Case { 0.95f, 0.125 }, Case { 0.0f, 8.0 }, Case { 1.0f, 0.125 } })
    {
        double phase = 0.25, start = 0, inc = 0;
        advanceLfo (phase, ctx, true, c.rate, start, inc);
        EXPECT_NEAR (inc, 2.0 / (c.beats * 48000.0), 1e-15) << c.rate;
        EXPECT_EQ (start, 0.25);   // stopped transport: runs on freely
        EXPECT_NEAR (phase, 0.25 + 480 * inc, 1e-12);
    }

    ctx.isPlaying = true;
    ctx.ppqPosition = 6.0;
    double phase = 0.7, start = 0, inc = 0;
    advanceLfo (phase, ctx, true, 3.0f / 9.0f, start, inc);
    EXPECT_EQ (start, 6.0);
    for (int shape = 0; shape < 4; ++shape)
        EXPECT_EQ (lfoShape (start, shape), lfoShape (0.0, shape));

    ctx.isPlaying = false;
    for (float rate : { 0.0f, 0.5f, 1.0f })
    {
        double ph = 0, st = 0, in = 0;
        advanceLfo (ph, ctx, false, rate, st, in);
        EXPECT_NEAR (in * 48000.0, 0.05 * std::pow (400.0, (double) rate), 1e-9);
    }

    // The phase is kept below a million cycles.
    double big = 999999.9, st = 0, in = 0;
    ctx.numSamples = 48000;
    advanceLfo (big, ctx, false, 1.0f, st, in);
    EXPECT_LT (big, 1.0);
}

TEST (Lfo, Shapes)
{
    EXPECT_NEAR (lfoShape (-0.25, 0), -1.0f, 1e-6f);
    EXPECT_NEAR (lfoShape (0.25, 0), 1.0f, 1e-6f);
    EXPECT_EQ (lfoShape (0.0, 1), -1.0f);
    EXPECT_EQ (lfoShape (0.5, 1), 1.0f);
    EXPECT_EQ (lfoShape (0.25, 2), 1.0f);
    EXPECT_EQ (lfoShape (0.75, 2), -1.0f);
    EXPECT_EQ (lfoShape (0.75, 3), 0.5f);
    for (double ph : { -3.3, 0.0, 0.4, 17.9 })
        EXPECT_EQ (lfoShape (ph, 7), 0.0f);
}

TEST (SaturateCurve, OriginClampsAndTypes)
{
    for (int type = 0; type < 6; ++type)
        for (float bias : { 0.0f, 0.5f, 1.0f })
            EXPECT_EQ (saturateCurve (0.0f, type, bias), 0.0f) << type << " " << bias;

    EXPECT_EQ (saturateCurve (10.0f, 0, 0.0f), saturateCurve (4.5f, 0, 0.0f));
    EXPECT_NEAR (saturateCurve (3.0f, 0, 0.0f), 1.0f, 1e-6f);    // tube reaches 1 at 3
    EXPECT_NEAR (saturateCurve (1.0f, 1, 0.0f), 0.8f, 1e-6f);    // tape: 1.6 x / (1 + |x|)
    EXPECT_NEAR (saturateCurve (100.0f, 2, 0.0f), 1.15f, 1e-5f); // hard levels off at 1.15
    EXPECT_EQ (saturateCurve (0.7f, 5, 0.3f), saturateCurve (0.7f, 2, 0.3f));
    // The bias makes the curve asymmetric.
    EXPECT_NE (saturateCurve (0.8f, 0, 1.0f), -saturateCurve (-0.8f, 0, 1.0f));
}

TEST (ModuleLevel, EveryFourthSampleAndFall)
{
    struct Silent : Module
    {
        void prepare (double, int) override {}
        void reset() override {}
        void process (float*, float*, const BlockContext&) override {}
    } m;

    const float l[3] = { 0.1f, 0.9f, 0.9f };
    const float r[3] = { -0.2f, 0.9f, 0.9f };
    m.updateLevel (l, r, 3);
    EXPECT_FLOAT_EQ (m.level, 0.2f);

    const float zeros[8] = {};
    m.updateLevel (zeros, zeros, 8);
    EXPECT_FLOAT_EQ (m.level, 0.18f);
    m.updateLevel (zeros, zeros, 0);
    EXPECT_FLOAT_EQ (m.level, 0.162f);
}
