#include "Warp.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.1415927f;
} // namespace

void Warp::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        line.allocate ((int) (0.02 * sampleRate));
    reset();
}

void Warp::reset()
{
    for (auto& row : allPassStates)
        std::fill (std::begin (row), std::end (row), 0.0f);
    feedback[0] = feedback[1] = 0.0f;
    for (auto& line : lines)
        line.clear();
}

void Warp::process (float* left, float* right, const BlockContext& ctx)
{
    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const float fs = (float) sampleRate;
        const bool flanger = isOn (params[0]);
        const int numStages = 4 * std::clamp (roundChoice (params[1]), 0, 2) + 4;
        const float octaves = params[3] * 2.5f;
        const float flangerSweep = params[3] * 4.5f;
        const float g = params[4];
        const double phaseOffset[2] = { 0.0, (double) (params[6] * 0.5f) };
        const float dryGain = 1.0f - 0.5f * params[7];
        const float wetGain = params[7] * (isOn (params[8]) ? -1.0f : 1.0f);
        const double increment = (double) (params[2] / fs);

        const float centreHz = 180.0f * std::pow (12.0f, params[5]);
        // Keep the corner clear of half the sample rate, where the all-pass coefficient flips
        // past -1 and the stages run away.
        const float maxCorner = std::min (16000.0f, 0.45f * fs);
        const float flangerBaseMs = 2.0f * params[5] + 0.25f;

        float* const channels[2] = { left, right };

        // The right channel's sine is the left one turned by the fixed offset angle, so one sine and one
        // cosine per sample serve both: sin(a + b) = sin a cos b + cos a sin b.
        float turnCos[2], turnSin[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float angle = twoPi * (float) (phaseOffset[ch] - std::floor (phaseOffset[ch]));
            turnCos[ch] = std::cos (angle);
            turnSin[ch] = std::sin (angle);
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
                const float s = lfoSin * turnCos[ch] + lfoCos * turnSin[ch];

                float w;
                if (! flanger)
                {
                    const float fc = std::clamp (centreHz * std::exp2 (octaves * s), 30.0f, maxCorner);
                    const float k = std::tan (pi * fc / fs);
                    const float a = (1.0f - k) / (1.0f + k);

                    float u = x + g * feedback[ch];
                    float* const z = allPassStates[ch];
                    for (int i = 0; i < numStages; ++i)
                    {
                        const float y = z[i] - a * u;
                        z[i] = u + a * y;
                        u = y;
                    }
                    feedback[ch] = u;
                    w = u;
                }
                else
                {
                    const float d = (flangerBaseMs + (0.5f * s + 0.5f) * flangerSweep) * 0.001f * fs;
                    DelayLine& line = lines[ch];
                    w = line.readCubic (d);
                    line.write (std::clamp (w * g, -1.5f, 1.5f) + x);
                }

                io[n] = dryGain * x + wetGain * w;
            }

            modPhase += increment;
            if (modPhase > 1.0)
                modPhase -= 1.0;
        }
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
