#include "DspRoutines.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
double noteLengthBeats (int noteIndex) noexcept
{
    if (noteIndex < 0)
        return 2.0;
    noteIndex = std::min (noteIndex, 14);
    static constexpr double groupFactor[3] = { 1.0, 1.5, 0.6666666666666666 };
    const double base = 2.0 / (double) (1 << (noteIndex % 5));
    return base * groupFactor[noteIndex / 5];
}

void DelayLine::allocate (int maxDelaySamples)
{
    int size = 1;
    while (size < maxDelaySamples + 4)
        size *= 2;
    buffer.assign ((size_t) size, 0.0f);
    mask = size - 1;
    writeIndex = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void Svf::setCoefficients (float cutoff, float q, double sampleRate) noexcept
{
    const float fs = (float) sampleRate;
    const float fc = cutoff < 10.0f ? 10.0f : std::min (cutoff, 0.45f * fs);
    g = std::tan (fc * pi / fs);
    k = 1.0f / std::max (q, 0.05f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

float OnePole::coefficientFor (float cornerHz, float sampleRate) noexcept
{
    return 1.0f - std::exp (-twoPi * cornerHz / sampleRate);
}

double lfoSyncBeats (int index) noexcept
{
    static constexpr double beats[10] = { 8.0, 4.0, 2.0, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    return beats[std::clamp (index, 0, 9)];
}

void advanceLfo (double& phase, const BlockContext& ctx, bool sync, float rate,
                 double& startPhase, double& increment) noexcept
{
    if (sync)
    {
        const int index = std::clamp ((int) std::nearbyint (rate * 9.0f), 0, 9);
        const double beats = lfoSyncBeats (index);
        increment = (ctx.bpm / 60.0) / (beats * ctx.sampleRate);
        if (ctx.isPlaying)
            phase = std::fmod (ctx.ppqPosition / beats, 1000000.0);
    }
    else
    {
        increment = 0.05 * std::pow (400.0, (double) rate) / ctx.sampleRate;
    }

    startPhase = phase;
    phase += ctx.numSamples * increment;
    if (phase > 1000000.0)
        phase -= std::floor (phase);
}

float lfoShape (double phase, int shape) noexcept
{
    const float f = (float) (phase - std::floor (phase));
    switch (shape)
    {
        case 0: return std::sin (twoPi * f);
        case 1: return f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f;
        case 2: return f < 0.5f ? 1.0f : -1.0f;
        case 3: return 2.0f * f - 1.0f;
        default: return 0.0f;
    }
}

float saturateCurve (float x, int type, float bias) noexcept
{
    const float b = 0.6f * bias;
    switch (type)
    {
        case 0: return saturateShape<0> (x + b) - saturateShape<0> (b);
        case 1: return saturateShape<1> (x + b) - saturateShape<1> (b);
        default: return saturateShape<2> (x + b) - saturateShape<2> (b);
    }
}

} // namespace veltra::dsp
