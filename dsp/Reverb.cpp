#include "Reverb.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
// Network line lengths in ms at a size factor of 1.
constexpr float lineLengthsMs[Reverb::numLines] = { 29.7f, 37.1f, 41.1f, 43.7f, 47.9f, 53.3f, 59.9f, 67.7f };

// Diffuser delays in seconds at a size factor of 1, in chain order.
constexpr float diffuserDelaysLeft[Reverb::numDiffusers] = { 0.00477f, 0.00359f, 0.012730001f, 0.009310001f };
constexpr float diffuserDelaysRight[Reverb::numDiffusers] = { 0.0053901f, 0.0040567f, 0.0143849f, 0.010520302f };

struct SpaceType
{
    float scale;          // line length scale
    float decayFactor;
    float dampingFactor;
    float diffusionFactor;
    float modDepthFactor;
};

// Room, Plate, Hall, Cosmos.
constexpr SpaceType spaceTypes[] = {
    { 0.42f, 1.0f, 1.0f,  0.7f,  1.0f },
    { 0.7f,  1.0f, 1.25f, 0.78f, 1.0f },
    { 1.0f,  1.0f, 1.0f,  0.7f,  1.0f },
    { 1.9f,  1.6f, 1.0f,  0.7f,  1.5f },
};
constexpr int numSpaceTypes = (int) (sizeof (spaceTypes) / sizeof (spaceTypes[0]));

// Rounded choice clamped to the table, so no parameter value can index outside it (NaN gives 0).
int spaceTypeIndex (float value) noexcept
{
    const float r = std::nearbyint (value);
    if (! (r >= 0.0f))
        return 0;
    if (r > (float) (numSpaceTypes - 1))
        return numSpaceTypes - 1;
    return (int) r;
}

float clampedCorner (float f, float fs) noexcept
{
    return f < 5.0f ? 5.0f : std::min (f, 0.49f * fs);
}
} // namespace

void Reverb::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;

    for (auto& line : lines)
        line.allocate ((int) (0.36 * sampleRate));
    for (auto& d : diffusersLeft)
        d.line.allocate ((int) (0.05 * sampleRate));
    for (auto& d : diffusersRight)
        d.line.allocate ((int) (0.05 * sampleRate));
    for (auto& line : preDelay)
        line.allocate ((int) (0.3 * sampleRate));

    for (int k = 0; k < numLines; ++k)
        modPhases[(size_t) k] = 0.137 * (double) k;

    const float fs = (float) sampleRate;
    duckAttack = std::exp (-1.0f / (5.0f * 0.001f * fs));
    duckRelease = std::exp (-1.0f / (300.0f * 0.001f * fs));

    reset();
}

void Reverb::reset()
{
    for (auto& line : lines)
        line.clear();
    for (auto& d : diffusersLeft)
        d.line.clear();
    for (auto& d : diffusersRight)
        d.line.clear();
    for (auto& line : preDelay)
        line.clear();
    for (auto& f : dampingFilters)
        f.reset();
    for (auto& f : lowCutFilters)
        f.reset();

    duckEnvelope = 0.0f;
    duckGain = 1.0f;
}

void Reverb::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;
    const SpaceType& type = spaceTypes[spaceTypeIndex (params[0])];
    const float size = params[1];
    const bool frozen = isOn (params[10]);
    const bool ducking = isOn (params[11]);

    // Block settings.
    const float sizeFactor = (size * 1.15f + 0.45f) * type.scale;
    const float decayTime = std::max (type.decayFactor * params[2], 0.1f);

    // Rounded in float: any value other than 0 and 2 counts as the slow setting.
    const float modChoice = std::nearbyint (params[9]);
    double modRate = 0.28;
    float modDepth = fs * (0.45f * 0.001f) * type.modDepthFactor;
    if (modChoice == 2.0f)
    {
        modRate = 0.75;
        modDepth = fs * (1.6f * 0.001f) * type.modDepthFactor;
    }
    else if (modChoice == 0.0f)
    {
        modDepth = 0.0f;
    }

    const float diffusion = type.diffusionFactor * params[4];
    for (auto& d : diffusersLeft)
        d.gain = diffusion;
    for (auto& d : diffusersRight)
        d.gain = diffusion;

    float lineLength[numLines];
    float lineGain[numLines];
    const float dampCorner = frozen ? std::min (0.49f * fs, 20000.0f)
                                    : clampedCorner (type.dampingFactor * params[5], fs);
    const float dampCoefficient = OnePole::coefficientFor (dampCorner, fs);
    for (int k = 0; k < numLines; ++k)
    {
        lineLength[k] = sizeFactor * lineLengthsMs[k] * 0.001f * fs;
        lineGain[k] = frozen ? 1.0f : std::pow (10.0f, -3.0f * (lineLength[k] / fs) / decayTime);
        dampingFilters[(size_t) k].coefficient = dampCoefficient;
    }

    const bool lowCutOn = params[6] > 21.0f;
    const float lowCutCoefficient = OnePole::coefficientFor (clampedCorner (params[6], fs), fs);
    for (auto& f : lowCutFilters)
        f.coefficient = lowCutCoefficient;

    const float preDelaySamples = fs * (params[3] * 0.001f) + 1.0f;

    float wet, dry;
    if (sendMode)
    {
        wet = params[8];
        dry = 1.0f;
    }
    else
    {
        wet = std::min (2.0f * params[8], 1.0f);
        dry = std::min (2.0f * (1.0f - params[8]), 1.0f);
    }

    const float width = params[7];
    const float injection = frozen ? 0.0f : 0.35f;

    const float diffuserScale = 0.6f * size + 0.6f;
    float diffDelayLeft[numDiffusers], diffDelayRight[numDiffusers];
    for (int j = 0; j < numDiffusers; ++j)
    {
        diffDelayLeft[j] = std::max (1.0f, fs * diffuserDelaysLeft[j] * diffuserScale);
        diffDelayRight[j] = std::max (1.0f, fs * diffuserDelaysRight[j] * diffuserScale);
    }

    const bool modulated = modDepth > 0.0f;
    double modIncrement[numLines];
    for (int k = 0; k < numLines; ++k)
        modIncrement[k] = (1.0 + 0.13 * (double) k) * modRate / sampleRate;

    // Per sample.
    for (int i = 0; i < ctx.numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];

        preDelay[0].write (xL);
        preDelay[1].write (xR);
        float pL = preDelay[0].readCubic (preDelaySamples);
        float pR = preDelay[1].readCubic (preDelaySamples);

        if (lowCutOn)
        {
            pL -= lowCutFilters[0].process (pL);
            pR -= lowCutFilters[1].process (pR);
        }

        float dL = pL, dR = pR;
        for (int j = 0; j < numDiffusers; ++j)
        {
            dL = diffusersLeft[(size_t) j].process (dL, diffDelayLeft[j]);
            dR = diffusersRight[(size_t) j].process (dR, diffDelayRight[j]);
        }

        float o[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            float d = lineLength[k];
            if (modulated && (k & 1) == 0)
            {
                double& phase = modPhases[(size_t) k];
                phase += modIncrement[k];
                if (phase > 1.0)
                    phase -= 1.0;
                d += std::sin (6.2831855f * (float) phase) * modDepth;
            }
            o[k] = dampingFilters[(size_t) k].process (lines[(size_t) k].readCubic (d));
        }

        float h[numLines];
        std::copy (o, o + numLines, h);
        for (int span = 1; span < numLines; span *= 2)
            for (int blockStart = 0; blockStart < numLines; blockStart += 2 * span)
                for (int j = blockStart; j < blockStart + span; ++j)
                {
                    const float a = h[j];
                    const float b = h[j + span];
                    h[j] = a + b;
                    h[j + span] = a - b;
                }

        for (int k = 0; k < numLines; ++k)
            lines[(size_t) k].write (h[k] * 0.35355338f * lineGain[k] + ((k & 1) == 0 ? dL : dR) * injection);

        const float tapL = 0.42f * (o[0] + o[2] + o[4] + o[6] - 0.5f * (o[1] + o[5]));
        const float tapR = 0.42f * (o[1] + o[3] + o[5] + o[7] - 0.5f * (o[2] + o[6]));
        const float mid = (tapL + tapR) * 0.5f;
        const float side = (tapL - tapR) * 0.5f * width;

        if (ducking)
        {
            const float e = std::abs ((xL + xR) * 0.5f);
            const float c = e > duckEnvelope ? duckAttack : duckRelease;
            duckEnvelope = (1.0f - c) * e + c * duckEnvelope;
            const float target = 1.0f - std::clamp (5.0f * duckEnvelope, 0.0f, 1.0f) * 0.65f;
            duckGain += (target - duckGain) * 0.0015f;
        }
        else
        {
            duckGain = 1.0f;
        }

        left[i] = (mid + side) * wet * duckGain + xL * dry;
        right[i] = (mid - side) * wet * duckGain + xR * dry;
    }

    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
