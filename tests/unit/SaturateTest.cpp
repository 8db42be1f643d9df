#include "dsp/Saturate.h"
#include "processor/ParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

using veltra::dsp::BlockContext;
using veltra::dsp::Saturate;

namespace
{
enum SatParam { type = 0, drive, bias, tone, out, mix, lowCut, highCut, hq, autoGain, numSatParams };

constexpr double pi = 3.141592653589793;

std::vector<const veltra::ParamSpec*> saturateSpecs()
{
    std::vector<const veltra::ParamSpec*> rows;
    for (const auto& spec : veltra::getParamSpecs())
        if (std::strncmp (spec.id, "sat_", 4) == 0 && std::strcmp (spec.id, "sat_on") != 0)
            rows.push_back (&spec);
    return rows;
}

void setDefaults (Saturate& sat)
{
    const auto rows = saturateSpecs();
    for (size_t k = 0; k < rows.size(); ++k)
        sat.params[k] = rows[k]->defaultValue;
}

// A clean wet path: no cuts, flat tone, full wet, no gain compensation, no oversampling.
void setPlain (Saturate& sat)
{
    setDefaults (sat);
    sat.params[drive] = 0.0f;
    sat.params[bias] = 0.0f;
    sat.params[tone] = 0.0f;
    sat.params[out] = 0.0f;
    sat.params[mix] = 1.0f;
    sat.params[lowCut] = 20.0f;
    sat.params[highCut] = 20000.0f;
    sat.params[hq] = 0.0f;
    sat.params[autoGain] = 0.0f;
}

struct Stereo
{
    std::vector<float> l, r;
};

Stereo makeSine (double fs, double hz, float amplitude, int n)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        s.l[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / fs);
        s.r[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / fs + 1.0);
    }
    return s;
}

Stereo makeNoise (int n, float amplitude, uint32_t seed = 1)
{
    veltra::dsp::XorShift32 rng;
    rng.s = seed;
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        s.l[(size_t) i] = amplitude * rng.nextBipolar();
        s.r[(size_t) i] = amplitude * rng.nextBipolar();
    }
    return s;
}

void run (Saturate& sat, Stereo& s, double fs, int blockSize)
{
    juce::ScopedNoDenormals noDenormals;
    BlockContext ctx;
    ctx.sampleRate = fs;
    const int n = (int) s.l.size();
    for (int start = 0; start < n; start += blockSize)
    {
        ctx.numSamples = std::min (blockSize, n - start);
        sat.process (s.l.data() + start, s.r.data() + start, ctx);
    }
}

// Amplitude of one frequency over [start, start + n), Hann windowed.
double amplitudeAt (const std::vector<float>& x, double fs, double hz, int start, int n)
{
    std::complex<double> acc;
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * i / n);
        acc += w * (double) x[(size_t) (start + i)] * std::polar (1.0, -2.0 * pi * hz * i / fs);
        windowSum += w;
    }
    return 2.0 * std::abs (acc) / windowSum;
}

double rms (const std::vector<float>& x, int start, int n)
{
    double sum = 0.0;
    for (int i = start; i < start + n; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / n);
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
float settledOutput (Saturate& sat, float input, double fs = 48000.0)
{
    Stereo s { std::vector<float> (4096, input), std::vector<float> (4096, input) };
    run (sat, s, fs, 512);
    return s.l.back();
}
} // namespace

TEST (Saturate, MixZeroReturnsTheDryInputExactly)
{
    for (float quality : { 0.0f, 1.0f })
        for (float curveType : { 0.0f, 1.0f, 2.0f })
        {
            Saturate sat;
            setDefaults (sat);
            sat.params[type] = curveType;
            sat.params[drive] = 1.0f;
            sat.params[tone] = 1.0f;
            sat.params[lowCut] = 300.0f;
            sat.params[highCut] = 3000.0f;
            sat.params[hq] = quality;
            sat.params[mix] = 0.0f;
            sat.prepare (48000.0, 512);

            const Stereo input = makeNoise (3000, 1.5f);
            Stereo s = input;
            run (sat, s, 48000.0, 512);
            EXPECT_EQ (s.l, input.l) << "hq " << quality << " type " << curveType;
            EXPECT_EQ (s.r, input.r) << "hq " << quality << " type " << curveType;
        }
}

TEST (Saturate, SilenceStaysSilentAndResetClearsTails)
{
    for (float quality : { 0.0f, 1.0f })
    {
        Saturate sat;
        setDefaults (sat);
        sat.params[hq] = quality;
        sat.params[bias] = 1.0f;
        sat.params[lowCut] = 400.0f;
        sat.params[highCut] = 2000.0f;
        sat.prepare (48000.0, 512);

        Stereo silence { std::vector<float> (2048, 0.0f), std::vector<float> (2048, 0.0f) };
        run (sat, silence, 48000.0, 512);
        EXPECT_TRUE (std::all_of (silence.l.begin(), silence.l.end(), [] (float v) { return v == 0.0f; }));

        Stereo loud = makeNoise (2048, 1.0f);
        run (sat, loud, 48000.0, 512);
        sat.reset();

        Stereo after { std::vector<float> (2048, 0.0f), std::vector<float> (2048, 0.0f) };
        run (sat, after, 48000.0, 512);
        for (size_t i = 0; i < after.l.size(); ++i)
        {
            ASSERT_EQ (after.l[i], 0.0f) << "hq " << quality << " sample " << i;
            ASSERT_EQ (after.r[i], 0.0f) << "hq " << quality << " sample " << i;
        }
    }
}

TEST (Saturate, StaysFiniteForEveryParameterExtremeAtEveryRate)
{
    const auto rows = saturateSpecs();
    ASSERT_EQ ((int) rows.size(), (int) numSatParams);

    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (size_t k = 0; k < rows.size(); ++k)
            for (bool atMax : { false, true })
            {
                Saturate sat;
                setDefaults (sat);
                sat.params[k] = atMax ? rows[k]->maxValue : rows[k]->minValue;
                sat.prepare (fs, 512);

                Stereo s = makeNoise ((int) (fs * 0.05), 4.0f, (uint32_t) (k + 7));
                run (sat, s, fs, 512);
                for (size_t i = 0; i < s.l.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (s.l[i]) && std::isfinite (s.r[i]))
                        << rows[k]->id << (atMax ? " max" : " min") << " at " << fs;
                    ASSERT_LT (std::max (std::abs (s.l[i]), std::abs (s.r[i])), 100.0f);
                }
            }
}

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
            sat.params[type] = c.typeValue;
            sat.params[drive] = c.driveValue;
            sat.params[bias] = c.biasValue;
            sat.params[hq] = c.quality;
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
            sat.params[type] = c.typeValue;
            sat.params[drive] = c.driveValue;
            sat.params[autoGain] = autoOn;
            sat.params[out] = outDb;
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
        sat.params[type] = c.curveType;
        sat.params[lowCut] = c.low;
        sat.params[highCut] = c.high;
        sat.params[tone] = c.toneValue;
        sat.prepare (fs, 512);

        // Small enough that the tube curve is linear to far below the tolerances.
        Stereo s = makeSine (fs, c.hz, 0.01f, 48000);
        const Stereo input = s;
        run (sat, s, fs, 512);
        const double gain = dB (rms (s.l, 24000, 24000) / rms (input.l, 24000, 24000));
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
        sat.params[hq] = (float) quality;
        sat.prepare (fs, 512);

        Stereo s = makeSine (fs, 15000.0, 1.0f, 9600);
        run (sat, s, fs, 512);
        fundamental[quality] = amplitudeAt (s.l, fs, 15000.0, 4800, 4800);
        alias[quality] = amplitudeAt (s.l, fs, 3000.0, 4800, 4800);
    }

    EXPECT_GT (dB (alias[0] / fundamental[0]), -40.0);
    EXPECT_LT (dB (alias[1] / fundamental[1]), -70.0);
    EXPECT_NEAR (dB (fundamental[1] / fundamental[0]), 0.0, 0.5);
}

TEST (Saturate, OversampledOutputDoesNotDependOnTheBlockSplit)
{
    const Stereo input = makeNoise (4000, 0.8f);
    Stereo results[2] = { input, input };
    const int blockSizes[2] = { 512, 37 };
    for (int i = 0; i < 2; ++i)
    {
        Saturate sat;
        setDefaults (sat);
        sat.params[drive] = 0.7f;
        sat.params[lowCut] = 150.0f;
        sat.params[highCut] = 8000.0f;
        sat.prepare (48000.0, 512);
        run (sat, results[i], 48000.0, blockSizes[i]);
    }
    for (size_t i = 0; i < input.l.size(); ++i)
    {
        ASSERT_NEAR (results[0].l[i], results[1].l[i], 1e-5f) << i;
        ASSERT_NEAR (results[0].r[i], results[1].r[i], 1e-5f) << i;
    }
}

TEST (Saturate, EmptyCallLetsTheLevelFall)
{
    Saturate sat;
    setDefaults (sat);
    sat.prepare (48000.0, 512);
    sat.level = 0.5f;
    BlockContext ctx;
    ctx.numSamples = 0;
    sat.process (nullptr, nullptr, ctx);
    EXPECT_FLOAT_EQ (sat.level, 0.45f);
}
