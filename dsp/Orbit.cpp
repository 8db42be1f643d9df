#include "Orbit.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{

constexpr float twoPi = 6.2831855f;
// Highest gain allowed around the feedback loop, so that the tail always dies away.
constexpr float maxLoopGain = 0.95f;
// The LFO's sines are worked out this many samples at a time.
constexpr int chunkLength = 64;

float vintageSaturate (float y) noexcept
{
    return saturateShape<0> (1.3f * y) / 1.3f;
}
} // namespace

// What each channel works with over a call.
struct Orbit::ChannelSettings
{
    float voiceGain[maxVoices] = {}, turnCos[maxVoices] = {}, turnSin[maxVoices] = {};
    float baseDelaySamples = 0, sweepSamples = 0, norm = 1, fb = 0, dryGain = 1, wetGain = 0;
    bool vintage = false;
};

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

        float sum = 0.0f;
        for (int k = 0; k < numVoices; ++k)
        {
            const float s = lfoSin[n] * c.turnCos[k] + lfoCos[n] * c.turnSin[k];
            float d = (0.5f * s + 0.5f) * c.sweepSamples + c.baseDelaySamples + 1.0f;
            // DelayLine::readCubic
            d = d < 1.0f ? 1.0f : std::min (d, maxDelay);
            const int i = (int) d;
            const float t = d - (float) i;
            const int b = writeIndex - i;
            const float y0 = buf[b & mask];
            const float y1 = buf[(b - 1) & mask];
            const float y2 = buf[(b - 2) & mask];
            const float y3 = buf[(b - 3) & mask];
            const float tap = y1 + t * (0.5f * (y2 - y0)
                                        + t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)
                                               + t * (1.5f * (y1 - y2) + 0.5f * (y3 - y0))));
            sum += tap * c.voiceGain[k];
        }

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
    const bool vintageOn = isOn (params[vintage]);

    float tone = params[toneHz];
    if (vintageOn)
        tone = std::min (tone, 6500.0f);
    tone = tone < 5.0f ? 5.0f : std::min (tone, 0.49f * fs);
    const float toneCoefficient = OnePole::coefficientFor (tone, fs);
    for (auto& filter : toneFilters)
        filter.coefficient = toneCoefficient;

    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const int numVoices = std::clamp (roundChoice (params[voices]), 0, 2) + 2;
        const double increment = (double) (params[rateHz] / fs);
        const float spread = params[width];

        ChannelSettings settings[2];
        for (auto& c : settings)
        {
            c.baseDelaySamples = params[delayMs] * 0.001f * fs;
            c.sweepSamples = params[depth] * 6.5f * 0.001f * fs;
            c.norm = std::sqrt ((float) numVoices);
            c.dryGain = 1.0f - 0.5f * params[mix];
            c.wetGain = params[mix];
            c.vintage = vintageOn;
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

        const double phaseOffset[2] = { 0.0, 0.25 * (double) spread };

        // Every voice's sine is the shared LFO sine turned by a fixed angle, so one sine and one cosine
        // per sample serve all voices of both channels: sin(a + b) = sin a cos b + cos a sin b.
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < numVoices; ++k)
            {
                const double offset = (double) k / (double) numVoices + phaseOffset[ch];
                const float angle = twoPi * (float) (offset - std::floor (offset));
                settings[ch].turnCos[k] = std::cos (angle);
                settings[ch].turnSin[k] = std::sin (angle);
            }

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
                modPhase += increment;
                if (modPhase > 1.0)
                    modPhase -= 1.0;
            }
            // The channels share only the LFO, so each runs through the chunk on its own.
            (this->*runChannelOf) (0, left + chunk, length, lfoSin, lfoCos, settings[0]);
            (this->*runChannelOf) (1, right + chunk, length, lfoSin, lfoCos, settings[1]);
        }
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
