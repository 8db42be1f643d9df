#include "Orbit.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
constexpr int maxVoices = 4;
constexpr float twoPi = 6.2831855f;
// Highest gain allowed around the feedback loop, so that the tail always dies away.
constexpr float maxLoopGain = 0.95f;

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

void Orbit::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;
    const bool vintage = isOn (params[8]);

    float tone = params[6];
    if (vintage)
        tone = std::min (tone, 6500.0f);
    tone = tone < 5.0f ? 5.0f : std::min (tone, 0.49f * fs);
    const float toneCoefficient = OnePole::coefficientFor (tone, fs);
    for (auto& filter : toneFilters)
        filter.coefficient = toneCoefficient;

    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const int numVoices = std::clamp (roundChoice (params[0]), 0, 2) + 2;
        const float baseDelay = params[3] * 0.001f * fs;
        const float sweep = params[2] * 6.5f * 0.001f * fs;
        const float norm = std::sqrt ((float) numVoices);
        const double increment = (double) (params[1] / fs);
        const float dryGain = 1.0f - 0.5f * params[7];
        const float wetGain = params[7];
        const float width = params[5];

        // Voice gains per channel; the right channel mirrors the pan positions.
        float voiceGain[2][maxVoices] = {};
        float gainSum = 0.0f;
        for (int k = 0; k < numVoices; ++k)
        {
            const float pan = (2.0f * (float) k / (float) (numVoices - 1) - 1.0f) * width;
            voiceGain[0][k] = 1.0f - 0.5f * std::max (pan, 0.0f);
            voiceGain[1][k] = 1.0f - 0.5f * std::max (-pan, 0.0f);
            gainSum += voiceGain[0][k];
        }

        // The summed voices can exceed unity at low frequencies (up to sqrt of the voice count),
        // so the feedback is held where the loop gain stays below one.
        const float loopGain = gainSum / norm;
        const float fbLimit = maxLoopGain / loopGain;
        const float fb = std::clamp (params[4], -fbLimit, fbLimit);

        const double phaseOffset[2] = { 0.0, 0.25 * (double) width };
        float* const channels[2] = { left, right };

        // Every voice's sine is the shared LFO sine turned by a fixed angle, so one sine and one cosine
        // per sample serve all voices of both channels: sin(a + b) = sin a cos b + cos a sin b.
        float turnCos[2][maxVoices] = {}, turnSin[2][maxVoices] = {};
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < numVoices; ++k)
            {
                const double offset = (double) k / (double) numVoices + phaseOffset[ch];
                const float angle = twoPi * (float) (offset - std::floor (offset));
                turnCos[ch][k] = std::cos (angle);
                turnSin[ch][k] = std::sin (angle);
            }

        for (int n = 0; n < numSamples; ++n)
        {
            const float angle = twoPi * (float) (modPhase - std::floor (modPhase));
            const float lfoSin = std::sin (angle);
            const float lfoCos = std::cos (angle);

            for (int ch = 0; ch < 2; ++ch)
            {
                float* const io = channels[ch];
                const float x = io[n];
                DelayLine& line = lines[ch];
                line.write (x + fb * feedback[ch]);

                float sum = 0.0f;
                for (int k = 0; k < numVoices; ++k)
                {
                    const float s = lfoSin * turnCos[ch][k] + lfoCos * turnSin[ch][k];
                    const float d = (0.5f * s + 0.5f) * sweep + baseDelay + 1.0f;
                    sum += line.readCubic (d) * voiceGain[ch][k];
                }

                float y = toneFilters[ch].process (sum / norm);
                if (vintage)
                    y = vintageSaturate (y);
                feedback[ch] = y;
                io[n] = dryGain * x + wetGain * y;
            }

            modPhase += increment;
            if (modPhase > 1.0)
                modPhase -= 1.0;
        }
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
