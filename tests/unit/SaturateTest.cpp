#include "ModuleParams.h"
#include "ToneMeasure.h"

#include "dsp/Saturate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace veltra::test;
using veltra::dsp::Saturate;

namespace
{
// A clean wet path: no cuts, flat tone, full wet, no gain compensation, no oversampling.
void setPlain (Saturate& sat)
{
    setParams (sat, veltra::ModuleId::Saturate, Column::defaults);
    applySettings (sat, Settings { { Saturate::drive, 0.0f }, { Saturate::bias, 0.0f }, { Saturate::tone, 0.0f },
                                   { Saturate::outDb, 0.0f }, { Saturate::mix, 1.0f }, { Saturate::lowCutHz, 20.0f },
                                   { Saturate::highCutHz, 20000.0f }, { Saturate::highQuality, 0.0f },
                                   { Saturate::autoGain, 0.0f } });
}

double dB (double ratio) { return 20.0 * std::log10 (ratio); }

// The transfer curves written out independently of the module's code.
double referenceCurve (double u, int curveType)
{
    if (curveType == 0)
    {
        const double v = std::clamp (u, -4.5, 4.5);
        return v * (v * v + 27.0) / (9.0 * v * v + 27.0);
    }
    if (curveType == 1)
        return 1.6 * u / (1.0 + std::abs (u));
    const double w = std::clamp (0.8 * u, -1.5, 1.5);
    return 1.15 * (w - 4.0 / 27.0 * w * w * w);
}

double referenceSaturate (double x, int curveType, double biasValue)
{
    const double b = 0.6 * biasValue;
    return referenceCurve (x + b, curveType) - referenceCurve (b, curveType);
}

// Output of a constant input once the filters have settled.
float settledOutput (Saturate& sat, float input) { return run (sat, Stereo (4096, input), 48000.0).left.back(); }
} // namespace

TEST (Saturate, FollowsTheCurveOfEachType)
{
    struct Case { float typeValue; int curve; float driveValue; float biasValue; float quality; };
    const Case cases[] = {
        { 0.0f, 0, 0.0f, 0.0f, 0.0f }, { 0.0f, 0, 0.5f, 0.0f, 0.0f }, { 0.0f, 0, 1.0f, 0.7f, 0.0f },
        { 1.0f, 1, 0.0f, 0.0f, 0.0f }, { 1.0f, 1, 0.5f, 1.0f, 0.0f },
        { 2.0f, 2, 0.0f, 0.0f, 0.0f }, { 2.0f, 2, 0.3f, 0.5f, 0.0f }, { 2.0f, 2, 1.0f, 0.2f, 0.0f },
        { 0.5f, 0, 0.4f, 0.2f, 0.0f },  // halves round to even
        { 1.5f, 2, 0.4f, 0.2f, 0.0f },
        { 2.4f, 2, 0.4f, 0.2f, 0.0f },
        { 0.0f, 0, 0.5f, 0.3f, 1.0f },  // oversampled curve: same at DC
        { 2.0f, 2, 0.5f, 0.3f, 1.0f },
    };

    for (const auto& c : cases)
        for (float input : { -1.2f, -0.3f, 0.05f, 0.4f, 0.9f })
        {
            Saturate sat;
            setPlain (sat);
            sat.params[Saturate::curveType] = c.typeValue;
            sat.params[Saturate::drive] = c.driveValue;
            sat.params[Saturate::bias] = c.biasValue;
            sat.params[Saturate::highQuality] = c.quality;
            sat.prepare (48000.0, 512);

            const double gain = std::pow (10.0, c.driveValue * 26.0 / 20.0);
            const double expected = referenceSaturate (input * gain, c.curve, c.biasValue);
            EXPECT_NEAR (settledOutput (sat, input), expected, c.quality > 0.5f ? 2e-3 : 1e-5)
                << "type " << c.typeValue << " drive " << c.driveValue << " bias " << c.biasValue
                << " hq " << c.quality << " input " << input;
        }
}

TEST (Saturate, AutoGainAndOutputLevelScaleTheWetSignal)
{
    struct Case { float typeValue; float driveValue; float outDb; double expectedGain; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 1.0 },
        { 1.0f, 0.0f, 0.0f, 0.8 },                         // tape is compensated even without drive
        { 2.0f, 0.0f, 0.0f, 1.0 },
        { 0.0f, 1.0f, 0.0f, std::pow (10.0, -26.0 * 0.62 / 20.0) },
        { 1.0f, 0.5f, 0.0f, 0.8 * std::pow (10.0, -13.0 * 0.62 / 20.0) },
        { 2.0f, 1.0f, 6.0f, std::pow (10.0, (6.0 - 26.0 * 0.62) / 20.0) },
        { 0.0f, 0.3f, -12.0f, std::pow (10.0, (-12.0 - 7.8 * 0.62) / 20.0) },
    };

    for (const auto& c : cases)
    {
        auto measure = [&] (float autoOn, float outDb)
        {
            Saturate sat;
            setPlain (sat);
            sat.params[Saturate::curveType] = c.typeValue;
            sat.params[Saturate::drive] = c.driveValue;
            sat.params[Saturate::autoGain] = autoOn;
            sat.params[Saturate::outDb] = outDb;
            sat.prepare (48000.0, 512);
            return settledOutput (sat, 0.3f);
        };

        const double ratio = measure (1.0f, c.outDb) / measure (0.0f, 0.0f);
        EXPECT_NEAR (ratio, c.expectedGain, 1e-4 * c.expectedGain + 1e-6)
            << "type " << c.typeValue << " drive " << c.driveValue << " out " << c.outDb;
    }
}

TEST (Saturate, CutsAndToneShapeTheSpectrum)
{
    struct Case { const char* what; float curveType, low, high, toneValue; double hz, minDb, maxDb; };
    const Case cases[] = {
        { "low cut at 20 Hz is off", 0.0f, 20.0f, 20000.0f, 0.0f, 30.0, -0.01, 0.01 },
        { "low cut at 21 Hz is off", 0.0f, 21.0f, 20000.0f, 0.0f, 30.0, -0.01, 0.01 },
        { "low cut at 600 Hz removes lows", 0.0f, 600.0f, 20000.0f, 0.0f, 50.0, -40.0, -15.0 },
        { "low cut at 600 Hz keeps highs", 0.0f, 600.0f, 20000.0f, 0.0f, 8000.0, -0.5, 0.1 },
        { "high cut at 20 kHz is off", 0.0f, 20.0f, 20000.0f, 0.0f, 12000.0, -0.01, 0.01 },
        { "high cut at 19.9 kHz is off", 0.0f, 20.0f, 19900.0f, 0.0f, 12000.0, -0.01, 0.01 },
        { "high cut at 2 kHz removes highs", 0.0f, 20.0f, 2000.0f, 0.0f, 12000.0, -40.0, -10.0 },
        { "high cut at 2 kHz keeps lows", 0.0f, 20.0f, 2000.0f, 0.0f, 200.0, -0.5, 0.1 },
        { "bright tone lifts highs", 0.0f, 20.0f, 20000.0f, 1.0f, 12000.0, 3.5, 4.7 },
        { "bright tone lowers lows", 0.0f, 20.0f, 20000.0f, 1.0f, 50.0, -5.6, -4.8 },
        { "dark tone lowers highs", 0.0f, 20.0f, 20000.0f, -1.0f, 12000.0, -12.0, -6.0 },
        { "dark tone lifts lows", 0.0f, 20.0f, 20000.0f, -1.0f, 50.0, 2.9, 3.5 },
        // Tape blends some of the low band back in: slope 1.6, highs at about 0.85 of it.
        { "tape keeps its lows", 1.0f, 20.0f, 20000.0f, 0.0f, 50.0, 3.98, 4.18 },
        { "tape softens its highs", 1.0f, 20.0f, 20000.0f, 0.0f, 12000.0, 2.4, 3.0 },
    };

    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        Saturate sat;
        setPlain (sat);
        sat.params[Saturate::curveType] = c.curveType;
        sat.params[Saturate::lowCutHz] = c.low;
        sat.params[Saturate::highCutHz] = c.high;
        sat.params[Saturate::tone] = c.toneValue;
        sat.prepare (fs, 512);

        // Small enough that the tube curve is linear to far below the tolerances.
        const Stereo input = sine (c.hz, fs, 48000, 0.01f);
        const Stereo s = run (sat, input, fs);
        const double gain = dB (rms (s.left, 24000, 48000) / rms (input.left, 24000, 48000));
        EXPECT_GE (gain, c.minDb) << c.what;
        EXPECT_LE (gain, c.maxDb) << c.what;
    }
}

TEST (Saturate, HighQualityModeRemovesAliasing)
{
    // A 15 kHz tone's third harmonic (45 kHz) folds to 3 kHz at 48 kHz unless the curve runs oversampled.
    const double fs = 48000.0;
    double alias[2] = {}, fundamental[2] = {};
    for (int quality = 0; quality < 2; ++quality)
    {
        Saturate sat;
        setPlain (sat);
        sat.params[Saturate::highQuality] = (float) quality;
        sat.prepare (fs, 512);

        const Stereo s = run (sat, sine (15000.0, fs, 9600, 1.0f), fs);
        fundamental[quality] = amplitudeAt (s.left, 15000.0, fs, 4800, 9600);
        alias[quality] = amplitudeAt (s.left, 3000.0, fs, 4800, 9600);
    }

    EXPECT_GT (dB (alias[0] / fundamental[0]), -40.0);
    EXPECT_LT (dB (alias[1] / fundamental[1]), -70.0);
    EXPECT_NEAR (dB (fundamental[1] / fundamental[0]), 0.0, 0.5);
}
