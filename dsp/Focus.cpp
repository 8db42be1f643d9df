#include "Focus.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
// Parameter slots of "foc_*" in table order.
enum FocusParam { band = 0, att, sus, speed, out, mix, clip, delta };

// Time constant in milliseconds to a one-pole follower coefficient.
float followerCoeff (float milliseconds, float fs) noexcept
{
    return std::exp (-1.0f / (milliseconds * 0.001f * fs));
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

void Focus::process (float* left, float* right, const BlockContext& ctx)
{
    const int numSamples = ctx.numSamples;
    const float fs = (float) sampleRate;

    const int bandIndex = roundChoice (params[band]);
    const float attAmount = params[att];
    const float susAmount = params[sus];
    const float spd = params[speed];
    const float outGain = std::pow (10.0f, params[out] * 0.05f);
    const float wet = params[mix];
    const float dry = 1.0f - wet;
    const bool clipOn = isOn (params[clip]);
    const bool deltaOn = isOn (params[delta]);

    attackFast.attackCoeff = followerCoeff (0.4f, fs);
    attackFast.releaseCoeff = followerCoeff (60.0f, fs);
    attackSlow.attackCoeff = followerCoeff (std::max (spd * 40.0f + 8.0f, 0.05f), fs);
    attackSlow.releaseCoeff = attackFast.releaseCoeff;
    sustainShort.attackCoeff = followerCoeff (1.0f, fs);
    sustainShort.releaseCoeff = followerCoeff (std::max (spd * 30.0f + 25.0f, 0.05f), fs);
    sustainLong.attackCoeff = sustainShort.attackCoeff;
    sustainLong.releaseCoeff = followerCoeff (std::max (spd * 500.0f + 180.0f, 0.05f), fs);

    if (bandIndex == 1)
        bandFilter.setCoefficients (220.0f, 0.7f, sampleRate);
    else if (bandIndex == 2)
        bandFilter.setCoefficients (1200.0f, 0.8f, sampleRate);
    else if (bandIndex == 3)
        bandFilter.setCoefficients (4500.0f, 0.7f, sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        float m = (left[i] + right[i]) * 0.5f;
        if (bandIndex >= 1 && bandIndex <= 3)
        {
            const auto o = bandFilter.process (m);
            m = bandIndex == 1 ? o.low : (bandIndex == 2 ? bandFilter.k * o.band : o.high);
        }
        const float x = std::abs (m);

        attackFast.process (x);
        attackSlow.process (x);
        sustainShort.process (x);
        sustainLong.process (x);

        const float attackDb = std::clamp (20.0f * std::log10 ((attackFast.value + 1.0e-6f) / (attackSlow.value + 1.0e-6f)),
                                           0.0f, 24.0f);
        const float sustainDb = std::clamp (20.0f * std::log10 ((sustainLong.value + 1.0e-6f) / (sustainShort.value + 1.0e-6f)),
                                            0.0f, 24.0f);
        const float changeDb = std::clamp (sustainDb * susAmount * 0.8f + attackDb * attAmount * 1.1f, -18.0f, 18.0f);
        gain += (std::pow (10.0f, changeDb * 0.05f) - gain) * 0.08f;

        for (float* channel : { left, right })
        {
            const float v = channel[i];
            float h = gain * v * outGain;
            if (clipOn)
            {
                const float u = 1.05f * h;
                h = u / std::sqrt (u * u + 1.0f) / 1.05f;
            }
            if (deltaOn)
                h -= v;
            channel[i] = dry * v + h * wet;
        }
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
