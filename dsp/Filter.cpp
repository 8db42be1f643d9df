#include "Filter.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
constexpr int pieceLength = 16;   // the cutoff is recomputed this often
constexpr int randomShape = 3;

// One stage's output for the chosen response; d is the stage's input.
float stageOutput (Svf& svf, float d, int type) noexcept
{
    const auto o = svf.process (d);
    switch (type)
    {
        case 1:  return o.high;
        case 2:  return svf.k * o.band;
        case 3:  return d - svf.k * o.band;
        default: return o.low;
    }
}
} // namespace

void Filter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void Filter::reset()
{
    for (auto& s : stages)
        s.resetState();
    envelope = 0.0f;
}

void Filter::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;

    const int type = std::clamp (roundChoice (params[0]), 0, 3);
    const bool steep = params[1] > 0.5f;
    const float cut = params[2];
    const float res = params[3];
    const float drive = params[4];
    const float rate = params[5];
    const bool sync = isOn (params[6]);
    const float depth = params[7];
    const int shape = std::clamp (roundChoice (params[8]), 0, 3);
    const float envAmount = params[9];
    const float envSpeed = params[10];
    const float mix = params[11];

    const float resonanceQ = std::pow (res, 1.6f) * (steep ? 9.0f : 16.0f) + 0.5f;
    const float secondQ = steep ? 0.707f : resonanceQ;

    const float driveGain = drive * 7.0f + 1.0f;
    const float driveCompensation = 1.0f / std::sqrt (driveGain);
    const bool driven = driveGain > 1.01f;

    attackCoeff = std::exp (-1.0f / (0.002f * fs));
    releaseCoeff = std::exp (-1.0f / (std::max (envSpeed * 600.0f + 30.0f, 0.05f) * 0.001f * fs));

    double startPhase = 0.0, increment = 0.0;
    advanceLfo (lfoPhase, ctx, sync, rate, startPhase, increment);

    float* io[2] = { left, right };

    for (int start = 0; start < ctx.numSamples; start += pieceLength)
    {
        const int end = std::min (start + pieceLength, ctx.numSamples);

        const double phi = startPhase + start * increment;
        float lfo;
        if (shape == randomShape)
        {
            if (std::floor (phi) != std::floor (lastLfoPhase))
                randomTarget = randomState.nextBipolar();
            randomValue += (randomTarget - randomValue) * 0.25f;
            lfo = randomValue;
        }
        else
        {
            lfo = lfoShape (phi, shape);
        }
        lastLfoPhase = phi;

        for (int n = start; n < end; ++n)
        {
            const float x = std::abs ((left[n] + right[n]) * 0.5f);
            const float a = x > envelope ? attackCoeff : releaseCoeff;
            envelope = (1.0f - a) * x + a * envelope;
        }

        const float octaves = std::clamp (4.0f * envelope, 0.0f, 1.0f) * envAmount * 5.0f + lfo * depth * 3.5f;
        const float fc = std::clamp (cut * std::exp2 (octaves), 20.0f, 20000.0f);

        for (int c = 0; c < 2; ++c)
        {
            stages[(size_t) c].setCoefficients (fc, resonanceQ, sampleRate);
            stages[(size_t) c + 2].setCoefficients (fc, secondQ, sampleRate);
        }

        for (int n = start; n < end; ++n)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float in = io[c][n];
                float d = in;
                if (driven)
                {
                    const float v = std::clamp (in * driveGain, -4.5f, 4.5f);
                    d = v * (v * v + 27.0f) / (9.0f * v * v + 27.0f) * driveCompensation;
                }

                float y = stageOutput (stages[(size_t) c], d, type);
                if (steep)
                    y = stageOutput (stages[(size_t) c + 2], y, type);

                io[c][n] = (1.0f - mix) * in + y * mix;
            }
        }
    }

    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
