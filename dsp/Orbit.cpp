#include "Orbit.h"

#include "FastMath.h"
#include "FloatPair.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
// Highest gain allowed around the feedback loop, so that the tail always dies away.
constexpr float maxLoopGain = 0.95f;
// The LFO's sines are worked out this many samples at a time.
constexpr int chunkLength = 64;

float vintageSaturate (float y) noexcept
{
    return saturateShape<0> (1.3f * y) / 1.3f;
}
} // namespace

void Orbit::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        line.allocate ((int) (0.08 * sampleRate));
    reset();
}

void Orbit::reset()
{
    for (auto& line : lines)
        line.clear();
    for (auto& filter : toneFilters)
        filter.reset();
    feedback[0] = feedback[1] = 0.0f;
}

// What each channel works with over a call.
struct Orbit::ChannelSettings
{
    float voiceGain[maxVoices] = {}, turnCos[maxVoices] = {}, turnSin[maxVoices] = {};
    float baseDelaySamples = 0, sweepSamples = 0, norm = 1, fb = 0, dryGain = 1, wetGain = 0;
    bool vintage = false;
};

namespace
{
// The voices' taps, each voice in one lane (a voice count below four leaves lanes unused): the delay of each
// voice, clamped and split as DelayLine::readCubic does, and the cubic in its polynomial form; the weighted
// taps are summed in voice order.
template <int numVoices>
inline float voiceSum (const float* buf, int mask, int writeIndex, float lfoSin, float lfoCos,
                       const float* turnCos, const float* turnSin, const float* voiceGain,
                       float sweepSamples, float baseDelaySamples, float maxDelay) noexcept
{
    using V = FloatQuad;
    const V s = splat<V> (lfoSin) * V::load (turnCos) + splat<V> (lfoCos) * V::load (turnSin);
    const V half = splat<V> (0.5f), one = splat<V> (1.0f);
    const V d = clamp ((half * s + half) * splat<V> (sweepSamples) + splat<V> (baseDelaySamples) + one, one,
                       splat<V> (maxDelay));
    const __m128i whole = _mm_cvttps_epi32 (d.v);
    const V t { _mm_sub_ps (d.v, _mm_cvtepi32_ps (whole)) };
    const __m128i b = _mm_sub_epi32 (_mm_set1_epi32 (writeIndex), whole);
    const int b0 = _mm_cvtsi128_si32 (b);
    const int b1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (b, _MM_SHUFFLE (1, 1, 1, 1)));
    const int b2 = numVoices > 2 ? _mm_cvtsi128_si32 (_mm_shuffle_epi32 (b, _MM_SHUFFLE (2, 2, 2, 2))) : b0;
    const int b3 = numVoices > 3 ? _mm_cvtsi128_si32 (_mm_shuffle_epi32 (b, _MM_SHUFFLE (3, 3, 3, 3))) : b0;
    const auto at = [buf, mask, b0, b1, b2, b3] (int k) noexcept
    {
        return V { _mm_setr_ps (buf[(b0 - k) & mask], buf[(b1 - k) & mask], buf[(b2 - k) & mask],
                                buf[(b3 - k) & mask]) };
    };
    const __m128 taps = (CubicWeights::interpolated (t, at (0), at (1), at (2), at (3)) * V::load (voiceGain)).v;
    // In voice order: ((0 + w0) + w1) + w2 (+ w3).
    float sum = 0.0f + _mm_cvtss_f32 (taps);
    sum += _mm_cvtss_f32 (_mm_shuffle_ps (taps, taps, _MM_SHUFFLE (1, 1, 1, 1)));
    if constexpr (numVoices > 2)
        sum += _mm_cvtss_f32 (_mm_shuffle_ps (taps, taps, _MM_SHUFFLE (2, 2, 2, 2)));
    if constexpr (numVoices > 3)
        sum += _mm_cvtss_f32 (_mm_shuffle_ps (taps, taps, _MM_SHUFFLE (3, 3, 3, 3)));
    return sum;
}
} // namespace

// One channel over a chunk: the write, the voices' taps, the tone filter and the vintage shape, per sample.
template <int numVoices>
void Orbit::runChannel (int ch, float* io, int length, const float* lfoSin, const float* lfoCos,
                        const ChannelSettings& settings) noexcept
{
    // A local copy, which the stores into the line cannot alias.
    const ChannelSettings c = settings;
    DelayLine& line = lines[ch];
    float* const buf = line.buffer.data();
    const int mask = line.mask;
    const float maxDelay = (float) (mask - 4);
    int writeIndex = line.writeIndex;
    float last = feedback[ch];
    float toneState = toneFilters[ch].state;
    const float toneCoefficient = toneFilters[ch].coefficient;

    for (int n = 0; n < length; ++n)
    {
        const float x = io[n];
        buf[writeIndex] = x + c.fb * last;
        writeIndex = (writeIndex + 1) & mask;

        const float sum = voiceSum<numVoices> (buf, mask, writeIndex, lfoSin[n], lfoCos[n], c.turnCos, c.turnSin,
                                               c.voiceGain, c.sweepSamples, c.baseDelaySamples, maxDelay);

        toneState += (sum / c.norm - toneState) * toneCoefficient;
        float y = toneState;
        if (c.vintage)
            y = vintageSaturate (y);
        last = y;
        io[n] = c.dryGain * x + c.wetGain * y;
    }

    line.writeIndex = writeIndex;
    feedback[ch] = last;
    toneFilters[ch].state = toneState;
}

void Orbit::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;
    float tone = params[toneHz];
    if (isOn (params[vintage]))
        tone = std::min (tone, 6500.0f);
    const float toneCoefficient = OnePole::coefficientForHeld (tone, fs);
    for (auto& filter : toneFilters)
        filter.coefficient = toneCoefficient;

    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const int numVoices = std::clamp (roundChoice (params[voices]), 0, 2) + 2;
        const double increment = (double) (params[rateHz] / fs);
        ChannelSettings settings[2];
        setChannels (settings, numVoices);

        using Runner = void (Orbit::*) (int, float*, int, const float*, const float*, const ChannelSettings&) noexcept;
        const Runner runChannelOf = numVoices == 2 ? &Orbit::runChannel<2>
                                  : (numVoices == 3 ? &Orbit::runChannel<3> : &Orbit::runChannel<4>);

        float lfoSin[chunkLength], lfoCos[chunkLength];
        for (int chunk = 0; chunk < numSamples; chunk += chunkLength)
        {
            const int length = std::min (chunkLength, numSamples - chunk);
            for (int n = 0; n < length; ++n)
            {
                const float angle = twoPi * (float) (modPhase - std::floor (modPhase));
                lfoSin[n] = std::sin (angle);
                lfoCos[n] = std::cos (angle);
                advanceCycle (modPhase, increment);
            }
            // The channels share only the LFO, so each runs through the chunk on its own.
            (this->*runChannelOf) (0, left + chunk, length, lfoSin, lfoCos, settings[0]);
            (this->*runChannelOf) (1, right + chunk, length, lfoSin, lfoCos, settings[1]);
        }
    }

    updateLevel (left, right, numSamples);
}

// The call's settings of both channels: delays, gains, the feedback held below the loop's limit and the
// voices' turns of the shared LFO.
void Orbit::setChannels (ChannelSettings (&settings)[2], int numVoices) const noexcept
{
    const float fs = (float) sampleRate;
    const float spread = params[width];
    for (auto& c : settings)
    {
        c.baseDelaySamples = params[delayMs] * 0.001f * fs;
        c.sweepSamples = params[depth] * 6.5f * 0.001f * fs;
        c.norm = std::sqrt ((float) numVoices);
        c.dryGain = 1.0f - 0.5f * params[mix];
        c.wetGain = params[mix];
        c.vintage = isOn (params[vintage]);
    }

    // Voice gains per channel; the right channel mirrors the pan positions.
    float gainSum = 0.0f;
    for (int k = 0; k < numVoices; ++k)
    {
        const float pan = (2.0f * (float) k / (float) (numVoices - 1) - 1.0f) * spread;
        settings[0].voiceGain[k] = 1.0f - 0.5f * std::max (pan, 0.0f);
        settings[1].voiceGain[k] = 1.0f - 0.5f * std::max (-pan, 0.0f);
        gainSum += settings[0].voiceGain[k];
    }

    // The summed voices can exceed unity at low frequencies (up to sqrt of the voice count),
    // so the feedback is held where the loop gain stays below one.
    const float loopGain = gainSum / settings[0].norm;
    const float fbLimit = maxLoopGain / loopGain;
    settings[0].fb = settings[1].fb = std::clamp (params[feedbackGain], -fbLimit, fbLimit);

    // Every voice's sine is the shared LFO sine turned by a fixed angle, so one sine and one cosine
    // per sample serve all voices of both channels: sin(a + b) = sin a cos b + cos a sin b.
    const double phaseOffset[2] = { 0.0, 0.25 * (double) spread };
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < numVoices; ++k)
        {
            const double offset = (double) k / (double) numVoices + phaseOffset[ch];
            const float angle = twoPi * (float) (offset - std::floor (offset));
            settings[ch].turnCos[k] = std::cos (angle);
            settings[ch].turnSin[k] = std::sin (angle);
        }
}
} // namespace veltra::dsp
