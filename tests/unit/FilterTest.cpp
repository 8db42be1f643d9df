#include "ToneMeasure.h"

#include "dsp/Filter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

using namespace veltra;
using namespace veltra::test::tone;

namespace
{
enum FilterParam { Type, Slope, Cut, Res, Drive, Rate, Sync, Depth, Shape, Env, EnvSpd, Mix, NumFilterParams };
enum { LP, HP, BP, Notch };

constexpr float filterDefaults[NumFilterParams] = { 0, 0, 2400, 0.25f, 0, 0.45f, 1, 0.3f, 0, 0, 0.4f, 1 };
constexpr float filterMin[NumFilterParams] = { 0, 0, 20, 0, 0, 0, 0, 0, 0, -1, 0, 0 };
constexpr float filterMax[NumFilterParams] = { 3, 1, 20000, 1, 1, 1, 1, 1, 3, 1, 1, 1 };

using Settings = std::initializer_list<std::pair<FilterParam, float>>;

std::unique_ptr<dsp::Filter> makeFilter (double rate, Settings base, Settings extra = {})
{
    auto filter = std::make_unique<dsp::Filter>();
    for (int k = 0; k < NumFilterParams; ++k)
        filter->params[k] = filterDefaults[k];
    for (const auto& [k, v] : base)
        filter->params[k] = v;
    for (const auto& [k, v] : extra)
        filter->params[k] = v;
    filter->prepare (rate, 512);
    return filter;
}

// A still filter: no LFO, no envelope, no drive.
const Settings still { { Depth, 0.0f }, { Env, 0.0f }, { Drive, 0.0f }, { Mix, 1.0f }, { Res, 0.0f } };

// Steady-state gain of a sine through the filter.
double sineGain (dsp::Filter& f, double freq, double rate, float amp = 0.01f)
{
    const size_t n = (size_t) (0.5 * rate);
    const auto out = run (f, sine (freq, rate, n, amp), rate);
    return amplitudeAt (out.left, freq, rate, n / 2, n) / amp;
}
} // namespace

// Mix 0 returns the input exactly, whatever the filter does underneath.
TEST (Filter, MixZeroLeavesSignalUntouched)
{
    const auto input = noise (24000, 0.9f);
    auto filter = makeFilter (48000.0, { { Mix, 0.0f }, { Res, 1.0f }, { Drive, 1.0f }, { Depth, 1.0f },
                                         { Env, 1.0f }, { Type, 1.0f }, { Slope, 1.0f } });
    const auto out = run (*filter, input, 48000.0);
    EXPECT_EQ (out.left, input.left);
    EXPECT_EQ (out.right, input.right);
}

// After a reset the filter rings no more and answers like a fresh one.
TEST (Filter, ResetClearsRinging)
{
    const Settings resonant { { Res, 1.0f }, { Depth, 0.0f }, { Cut, 800.0f } };
    auto filter = makeFilter (48000.0, resonant);
    const Stereo silence (4800);
    EXPECT_TRUE (allZero (run (*filter, silence, 48000.0)));

    // Without a reset the same history keeps ringing into silence.
    auto ringing = makeFilter (48000.0, resonant);
    run (*ringing, noise (4800, 1.0f), 48000.0);
    EXPECT_GT (peak (run (*ringing, silence, 48000.0)), 1e-3f);

    run (*filter, noise (4800, 1.0f), 48000.0);
    filter->reset();
    EXPECT_TRUE (allZero (run (*filter, silence, 48000.0)));

    filter->reset();
    const auto probe = noise (4800, 0.5f, 99);
    EXPECT_EQ (run (*filter, probe, 48000.0).left, run (*makeFilter (48000.0, resonant), probe, 48000.0).left);
}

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
        auto filter = makeFilter (rate, still, { { Type, (float) c.type }, { Slope, (float) c.slope },
                                                 { Cut, (float) cutoff }, { Res, c.res } });
        const double gain = sineGain (*filter, cutoff * c.freqFactor, rate);
        EXPECT_GE (gain, c.lo);
        EXPECT_LE (gain, c.hi);
    }
}

// Drive lifts small signals by sqrt(gd) and limits big ones; below gd 1.01 the path stays linear.
TEST (Filter, DriveSoftClipsInFront)
{
    const double rate = 48000.0, freq = 200.0;
    const Settings wideOpen { { Type, (float) LP }, { Cut, 20000.0f } };

    const double clean = sineGain (*makeFilter (rate, still, wideOpen), freq, rate);
    const double lifted = sineGain (*makeFilter (rate, still, { { Type, 0.0f }, { Cut, 20000.0f }, { Drive, 1.0f } }),
                                    freq, rate);
    EXPECT_NEAR (lifted / clean, std::sqrt (8.0), 0.01);

    const auto loud = sine (freq, rate, 24000, 1.0f);
    const auto undriven = run (*makeFilter (rate, still, wideOpen), loud, rate);
    const auto barely = run (*makeFilter (rate, still, { { Type, 0.0f }, { Cut, 20000.0f }, { Drive, 0.001f } }),
                             loud, rate);
    EXPECT_EQ (undriven.left, barely.left);
    EXPECT_LT (amplitudeAt (undriven.left, 3 * freq, rate, 12000, 24000), 1e-3);

    const auto driven = run (*makeFilter (rate, still, { { Type, 0.0f }, { Cut, 20000.0f }, { Drive, 1.0f } }),
                             loud, rate);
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
        auto filter = makeFilter (rate, { { Depth, 1.0f }, { Shape, 2.0f }, { Env, 0.0f }, { Res, 0.0f },
                                          { Cut, 1000.0f }, { Sync, c.sync ? 1.0f : 0.0f }, { Rate, c.rate } });
        const auto cycle = (size_t) (c.cycleSeconds * rate);
        const auto out = run (*filter, sine (1000.0, rate, 2 * cycle, 0.5f), rate, 512, true, c.ppqStart, c.bpm);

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
    const Settings slowRandom { { Shape, 3.0f }, { Depth, 1.0f }, { Sync, 0.0f }, { Rate, 0.0f }, { Env, 0.0f } };
    const auto slow = run (*makeFilter (rate, slowRandom), input, rate);
    const auto unmoved = run (*makeFilter (rate, slowRandom, { { Depth, 0.0f } }), input, rate);
    EXPECT_EQ (slow.left, unmoved.left); // 0.05 Hz: no cycle crossed in half a second

    const auto fast = run (*makeFilter (rate, slowRandom, { { Rate, 1.0f } }), input, rate);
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
        auto filter = makeFilter (rate, still, { { Env, c.env }, { Cut, c.cut } });
        const double gain = sineGain (*filter, 2000.0, rate, c.amp);
        EXPECT_GE (gain, c.lo);
        EXPECT_LE (gain, c.hi);
    }
}

// Every parameter at its ends, every type and shape, at every common rate: finite and bounded.
TEST (Filter, StaysBoundedAtParameterExtremes)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (uint32_t combo = 0; combo < 16; ++combo)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, combo " << combo);
            auto filter = makeFilter (rate, {});
            const uint32_t bits = combo == 0 ? 0u : combo == 1 ? ~0u : combo * 2654435761u;
            for (int k = 0; k < NumFilterParams; ++k)
                filter->params[k] = ((bits >> k) & 1u) ? filterMax[k] : filterMin[k];
            filter->params[Type] = (float) (combo % 4);
            filter->params[Shape] = (float) (combo / 4);
            filter->params[Res] = 1.0f;

            auto input = noise ((size_t) (0.25 * rate), 1.0f);
            const auto out = run (*filter, input, rate, 480, true);
            ASSERT_TRUE (allFinite (out));
            EXPECT_LT (peak (out), 40.0f);
        }
}

// Thirty seconds at full resonance, with the cutoff swept by the fastest LFO and the envelope.
TEST (Filter, FullResonanceStaysBoundedForThirtySeconds)
{
    const double rate = 48000.0;
    auto filter = makeFilter (rate, { { Res, 1.0f }, { Depth, 1.0f }, { Sync, 0.0f }, { Rate, 1.0f }, { Env, 1.0f },
                                      { EnvSpd, 0.0f }, { Cut, 2000.0f } });
    const auto out = run (*filter, noise ((size_t) (30 * rate), 1.0f), rate);
    ASSERT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), 40.0f);
}
