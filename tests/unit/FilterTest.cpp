#include "ModuleParams.h"
#include "ToneMeasure.h"

#include "dsp/Filter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

using namespace veltra::test;
using veltra::dsp::Filter;

namespace
{
enum { LP, HP, BP, Notch };

std::unique_ptr<Filter> makeFilter (double rate, Settings base = {}, Settings extra = {})
{
    return makeModule<Filter> (veltra::ModuleId::Filter, rate, base, extra);
}

// A still filter: no LFO, no envelope, no drive.
const Settings still { { Filter::lfoDepth, 0.0f }, { Filter::envAmount, 0.0f }, { Filter::drive, 0.0f },
                       { Filter::mix, 1.0f }, { Filter::resonance, 0.0f } };

// Steady-state gain of a sine through the filter.
double sineGain (Filter& f, double freq, double rate, float amp = 0.01f)
{
    const size_t n = (size_t) (0.5 * rate);
    const auto out = run (f, sine (freq, rate, n, amp), rate);
    return amplitudeAt (out.left, freq, rate, n / 2, n) / amp;
}
} // namespace

// Gains at and two octaves from a 1 kHz cutoff: each type and slope, and the resonance scales.
TEST (Filter, ResponsesAtTheCutoff)
{
    struct Case { int type; int slope; float res; double freqFactor; double lo, hi; };
    const Case cases[] = {
        { LP, 0, 0.0f, 1.0, 0.49, 0.51 },     { LP, 0, 0.0f, 4.0, 0.045, 0.065 },
        { LP, 1, 0.0f, 1.0, 0.347, 0.36 },    { LP, 1, 0.0f, 4.0, 0.002, 0.0045 },
        { HP, 0, 0.0f, 1.0, 0.49, 0.51 },     { HP, 0, 0.0f, 0.25, 0.045, 0.065 },
        { HP, 1, 0.0f, 1.0, 0.347, 0.36 },    { HP, 1, 0.0f, 0.25, 0.002, 0.0045 },
        { BP, 0, 0.0f, 1.0, 0.99, 1.01 },     { BP, 0, 0.0f, 4.0, 0.4, 0.5 },
        { BP, 1, 0.0f, 1.0, 0.99, 1.01 },     { BP, 1, 0.0f, 4.0, 0.13, 0.18 },
        { Notch, 0, 0.0f, 1.0, 0.0, 0.01 },   { Notch, 0, 0.0f, 4.0, 0.85, 0.92 },
        { Notch, 1, 0.0f, 1.0, 0.0, 0.01 },   { Notch, 1, 0.0f, 4.0, 0.78, 0.86 },
        // Q = res^1.6 x 16 + 0.5 in 12 dB mode; 24 dB mode scales by 9 and adds a 0.707 stage.
        { LP, 0, 1.0f, 1.0, 16.3, 16.7 },     { LP, 0, 0.5f, 1.0, 5.7, 5.86 },
        { LP, 1, 1.0f, 1.0, 6.6, 6.84 },      { BP, 1, 1.0f, 1.0, 0.99, 1.01 },
    };

    const double rate = 48000.0, cutoff = 1000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " slope " << c.slope << " res " << c.res
                                         << " at " << c.freqFactor);
        auto filter = makeFilter (rate, still, { { Filter::type, (float) c.type }, { Filter::slope, (float) c.slope },
                                                 { Filter::cutoffHz, (float) cutoff }, { Filter::resonance, c.res } });
        const double gain = sineGain (*filter, cutoff * c.freqFactor, rate);
        EXPECT_GE (gain, c.lo);
        EXPECT_LE (gain, c.hi);
    }
}

// Drive lifts small signals by sqrt(gd) and limits big ones; below gd 1.01 the path stays linear.
TEST (Filter, DriveSoftClipsInFront)
{
    const double rate = 48000.0, freq = 200.0;
    auto wideOpen = [&] (float drive)
    {
        return makeFilter (rate, still, { { Filter::type, (float) LP }, { Filter::cutoffHz, 20000.0f },
                                          { Filter::drive, drive } });
    };

    EXPECT_NEAR (sineGain (*wideOpen (1.0f), freq, rate) / sineGain (*wideOpen (0.0f), freq, rate), std::sqrt (8.0),
                 0.01);

    const auto loud = sine (freq, rate, 24000, 1.0f);
    const auto undriven = run (*wideOpen (0.0f), loud, rate);
    EXPECT_EQ (undriven.left, run (*wideOpen (0.001f), loud, rate).left);
    EXPECT_LT (amplitudeAt (undriven.left, 3 * freq, rate, 12000, 24000), 1e-3);

    const auto driven = run (*wideOpen (1.0f), loud, rate);
    EXPECT_LT (peak (driven), 0.37f);
    EXPECT_GT (amplitudeAt (driven.left, 3 * freq, rate, 12000, 24000),
               0.05 * amplitudeAt (driven.left, freq, rate, 12000, 24000));
}

// A square LFO at full depth throws the cutoff 3.5 octaves either side of 1 kHz: a 1 kHz tone passes in
// the first half of each cycle and is shut in the second. Synced, the cycle follows tempo and song position.
TEST (Filter, LfoSyncedAndFree)
{
    struct Case { bool sync; float rate; double bpm, ppqStart, cycleSeconds; bool openFirst; };
    const Case cases[] = {
        { true, 0.34f, 120.0, 0.0, 0.5, true },      // one beat
        { true, 0.34f, 120.0, 0.5, 0.5, false },     // half a cycle into the song
        { true, 0.34f, 60.0, 0.0, 1.0, true },
        { true, 0.2f, 120.0, 0.0, 1.0, true },       // index 2: half a bar
        { false, 0.6156891f, 120.0, 0.5, 0.5, true }, // 2 Hz, song position ignored
    };

    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.sync << " rate " << c.rate << " bpm " << c.bpm
                                         << " ppq " << c.ppqStart);
        auto filter = makeFilter (rate, { { Filter::lfoDepth, 1.0f }, { Filter::lfoShape, 2.0f },
                                          { Filter::envAmount, 0.0f }, { Filter::resonance, 0.0f },
                                          { Filter::cutoffHz, 1000.0f }, { Filter::lfoSync, c.sync ? 1.0f : 0.0f },
                                          { Filter::lfoRate, c.rate } });
        const auto cycle = (size_t) (c.cycleSeconds * rate);
        Transport host;
        host.playing = true;
        host.ppqStart = c.ppqStart;
        host.bpm = c.bpm;
        const auto out = run (*filter, sine (1000.0, rate, 2 * cycle, 0.5f), rate, host);

        for (size_t start : { (size_t) 0, cycle })
        {
            const double firstHalf = rms (out.left, start + cycle / 10, start + cycle * 4 / 10);
            const double secondHalf = rms (out.left, start + cycle * 6 / 10, start + cycle * 9 / 10);
            const double open = c.openFirst ? firstHalf : secondHalf;
            const double shut = c.openFirst ? secondHalf : firstHalf;
            EXPECT_GT (open, 0.3);
            EXPECT_LT (shut, 0.02);
        }
    }
}

// The random shape draws a new target only when the phase crosses a whole cycle.
TEST (Filter, RandomShapeHoldsWithinACycle)
{
    const double rate = 48000.0;
    const auto input = noise (24000, 0.5f);
    const Settings slowRandom { { Filter::lfoShape, 3.0f }, { Filter::lfoDepth, 1.0f }, { Filter::lfoSync, 0.0f },
                                { Filter::lfoRate, 0.0f }, { Filter::envAmount, 0.0f } };
    const auto slow = run (*makeFilter (rate, slowRandom), input, rate);
    const auto unmoved = run (*makeFilter (rate, slowRandom, { { Filter::lfoDepth, 0.0f } }), input, rate);
    EXPECT_EQ (slow.left, unmoved.left); // 0.05 Hz: no cycle crossed in half a second

    const auto fast = run (*makeFilter (rate, slowRandom, { { Filter::lfoRate, 1.0f } }), input, rate);
    EXPECT_NE (fast.left, unmoved.left);
}

// The envelope opens (positive amount) or closes (negative) the cutoff by up to five octaves with the level.
TEST (Filter, EnvelopeMovesTheCutoff)
{
    struct Case { float env, cut, amp; double lo, hi; };
    const Case cases[] = {
        { 1.0f, 200.0f, 0.5f, 0.8, 1.2 },      // opened to 6.4 kHz
        { 0.0f, 200.0f, 0.5f, 0.0, 0.02 },     // stays at 200 Hz
        { -1.0f, 6400.0f, 0.5f, 0.0, 0.02 },   // a loud voice closes it to 200 Hz
        { -1.0f, 6400.0f, 0.001f, 0.85, 0.95 }, // a quiet one leaves it open
    };

    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "env " << c.env << " amp " << c.amp);
        auto filter = makeFilter (rate, still, { { Filter::envAmount, c.env }, { Filter::cutoffHz, c.cut } });
        const double gain = sineGain (*filter, 2000.0, rate, c.amp);
        EXPECT_GE (gain, c.lo);
        EXPECT_LE (gain, c.hi);
    }
}
