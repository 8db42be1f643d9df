#include "Focus.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
// Samples worked per pass; the passes keep their per-sample values in arrays of this length.
constexpr int chunkSize = 256;

// 20 log10 2: decibels per octave of amplitude ratio.
constexpr float dbPerOctave = 6.0205999f;
// log2 10: octaves per decade.
constexpr float octavesPerDecade = 3.3219281f;

// Time constant in milliseconds to a one-pole follower coefficient.
float followerCoeff (float milliseconds, float fs) noexcept
{
    return std::exp (-1.0f / (milliseconds * 0.001f * fs));
}

// 20 log10 of the ratio of two follower values, each raised by 1e-6 so that silence gives 0 dB, held
// to 0..24 dB.
inline float measureDb (float over, float under) noexcept
{
    const float db = dbPerOctave * poly::log2 ((over + 1.0e-6f) / (under + 1.0e-6f));
    return std::min (std::max (db, 0.0f), 24.0f);
}
} // namespace

void Focus::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void Focus::reset()
{
    gain = 1.0f;
    attackFast.value = attackSlow.value = sustainShort.value = sustainLong.value = 0.0f;
    bandFilter.resetState();
}

// What one call works with, fixed for the call.
struct Focus::CallSettings
{
    float attAmount, susAmount, outGain, wet, dry;
    int bandIndex;
    bool banded, clipOn, deltaOn;
};

void Focus::process (float* left, float* right, const BlockContext& ctx)
{
    const int numSamples = ctx.numSamples;
    const float fs = (float) sampleRate;

    CallSettings s;
    s.bandIndex = roundChoice (params[band]);
    s.attAmount = params[att];
    s.susAmount = params[sus];
    s.outGain = std::pow (10.0f, params[outDb] * 0.05f);
    s.wet = params[mix];
    s.dry = 1.0f - s.wet;
    s.clipOn = isOn (params[clip]);
    s.deltaOn = isOn (params[delta]);

    const float spd = params[speed];
    attackFast.attackCoeff = followerCoeff (0.4f, fs);
    attackFast.releaseCoeff = followerCoeff (60.0f, fs);
    attackSlow.attackCoeff = followerCoeff (std::max (spd * 40.0f + 8.0f, 0.05f), fs);
    attackSlow.releaseCoeff = attackFast.releaseCoeff;
    sustainShort.attackCoeff = followerCoeff (1.0f, fs);
    sustainShort.releaseCoeff = followerCoeff (std::max (spd * 30.0f + 25.0f, 0.05f), fs);
    sustainLong.attackCoeff = sustainShort.attackCoeff;
    sustainLong.releaseCoeff = followerCoeff (std::max (spd * 500.0f + 180.0f, 0.05f), fs);

    s.banded = s.bandIndex >= 1 && s.bandIndex <= 3;
    if (s.bandIndex == 1)
        bandFilter.setCoefficients (220.0f, 0.7f, sampleRate);
    else if (s.bandIndex == 2)
        bandFilter.setCoefficients (1200.0f, 0.8f, sampleRate);
    else if (s.bandIndex == 3)
        bandFilter.setCoefficients (4500.0f, 0.7f, sampleRate);

    // The followers and the smoothed gain run sample by sample; the measures between them and the
    // output stage do not depend on earlier samples, so they run as whole arrays.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int n = std::min (chunkSize, numSamples - start);
        float gains[chunkSize];
        gainRun (left + start, right + start, n, s, gains);
        outputRun (left + start, n, gains, s);
        outputRun (right + start, n, gains, s);
    }

    updateLevel (left, right, numSamples);
}

// The smoothed gain of every sample of a chunk: the four followers on the mono detector (band-filtered
// when a band is chosen), their two measures in dB, the target gain and its glide.
void Focus::gainRun (const float* l, const float* r, int n, const CallSettings& settings, float* gains) noexcept
{
    const CallSettings s = settings;   // a local copy, which the stores to the arrays cannot alias
    float fast[chunkSize], slow[chunkSize], shortTail[chunkSize], longTail[chunkSize];

    // Local copies, so that the states stay in registers rather than being stored every sample.
    Follower fastF = attackFast, slowF = attackSlow, shortF = sustainShort, longF = sustainLong;
    Svf filter = bandFilter;
    for (int i = 0; i < n; ++i)
    {
        float m = (l[i] + r[i]) * 0.5f;
        if (s.banded)
        {
            const auto o = filter.process (m);
            m = s.bandIndex == 1 ? o.low : (s.bandIndex == 2 ? filter.k * o.band : o.high);
        }
        const float x = std::abs (m);
        fast[i] = fastF.process (x);
        slow[i] = slowF.process (x);
        shortTail[i] = shortF.process (x);
        longTail[i] = longF.process (x);
    }
    attackFast = fastF;
    attackSlow = slowF;
    sustainShort = shortF;
    sustainLong = longF;
    bandFilter = filter;

    // The two measures in dB, in place of the follower values; an amount of 0 leaves its measure
    // out, which changes nothing since a measure is finite.
    float* const attackDb = fast;
    float* const sustainDb = longTail;
    if (s.attAmount != 0.0f)
        for (int i = 0; i < n; ++i)
            attackDb[i] = measureDb (fast[i], slow[i]);
    else
        std::fill (attackDb, attackDb + n, 0.0f);
    if (s.susAmount != 0.0f)
        for (int i = 0; i < n; ++i)
            sustainDb[i] = measureDb (longTail[i], shortTail[i]);
    else
        std::fill (sustainDb, sustainDb + n, 0.0f);

    // Target gain 10^(d / 20) of the change d in dB. (The clamp and what follows it run as two
    // loops: in one the compiler leaves them unvectorised.)
    float* const target = gains;
    for (int i = 0; i < n; ++i)
    {
        const float sum = sustainDb[i] * s.susAmount * 0.8f + attackDb[i] * s.attAmount * 1.1f;
        target[i] = std::min (std::max (sum, -18.0f), 18.0f);
    }
    for (int i = 0; i < n; ++i)
        target[i] = poly::exp2 (target[i] * 0.05f * octavesPerDecade);

    float g = gain;
    for (int i = 0; i < n; ++i)
    {
        g += (target[i] - g) * 0.08f;
        gains[i] = g;
    }
    gain = g;
}

// One channel of a chunk through its gains, the output gain, the optional soft clip and the mix.
void Focus::outputRun (float* channel, int n, const float* gains, const CallSettings& settings) noexcept
{
    const CallSettings s = settings;   // a local copy, which the stores to the samples cannot alias
    for (int i = 0; i < n; ++i)
    {
        const float v = channel[i];
        float h = gains[i] * v * s.outGain;
        if (s.clipOn)
        {
            const float u = 1.05f * h;
            h = u / std::sqrt (u * u + 1.0f) / 1.05f;
        }
        if (s.deltaOn)
            h -= v;
        channel[i] = s.dry * v + h * s.wet;
    }
}
} // namespace veltra::dsp
