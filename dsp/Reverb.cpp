#include "Reverb.h"

#include "CubicTap.h"
#include "PreciseSin.h"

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

void Reverb::readModulated (float (&raw)[numLines][maxChunk], const float* lineLength, float modDepth,
                            const double* modIncrement, int n) noexcept
{
    // The phases of the modulated (even) lines, side by side, sample by sample; then their sines.
    constexpr int numModulated = numLines / 2;
    double phase[numModulated], increment[numModulated];
    for (int j = 0; j < numModulated; ++j)
    {
        phase[j] = modPhases[(size_t) (2 * j)];
        increment[j] = modIncrement[2 * j];
    }
    float sine[numModulated][maxChunk];
    for (int m = 0; m < n; ++m)
        for (int j = 0; j < numModulated; ++j)
        {
            phase[j] += increment[j];
            phase[j] = phase[j] > 1.0 ? phase[j] - 1.0 : phase[j];
            sine[j][m] = 6.2831855f * (float) phase[j];
        }
    for (int j = 0; j < numModulated; ++j)
    {
        modPhases[(size_t) (2 * j)] = phase[j];
        for (int m = 0; m < n; ++m)
            sine[j][m] = preciseSin (sine[j][m]);
    }

    for (int j = 0; j < numModulated; ++j)
    {
        const int k = 2 * j;
        float delay[maxChunk];
        for (int m = 0; m < n; ++m)
            delay[m] = lineLength[k] + sine[j][m] * modDepth;
        modulatedReadRun (lines[(size_t) k], delay, raw[k], n);
    }
}

void Reverb::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;
    const SpaceType& type = spaceTypes[spaceTypeIndex (params[spaceType])];
    const float sizeValue = params[size];
    const bool frozen = isOn (params[freeze]);
    const bool duckingOn = isOn (params[ducking]);

    // Block settings.
    const float sizeFactor = (sizeValue * 1.15f + 0.45f) * type.scale;
    const float decayTime = std::max (type.decayFactor * params[decaySeconds], 0.1f);

    // Rounded in float: any value other than 0 and 2 counts as the slow setting.
    const float modChoice = std::nearbyint (params[modulation]);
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

    const float diffuserGain = type.diffusionFactor * params[diffusion];
    for (auto& d : diffusersLeft)
        d.gain = diffuserGain;
    for (auto& d : diffusersRight)
        d.gain = diffuserGain;

    float lineLength[numLines];
    float lineGain[numLines];
    const float dampCorner = frozen ? std::min (0.49f * fs, 20000.0f)
                                    : clampedCorner (type.dampingFactor * params[dampingHz], fs);
    const float dampCoefficient = OnePole::coefficientFor (dampCorner, fs);
    for (int k = 0; k < numLines; ++k)
    {
        lineLength[k] = sizeFactor * lineLengthsMs[k] * 0.001f * fs;
        lineGain[k] = frozen ? 1.0f : std::pow (10.0f, -3.0f * (lineLength[k] / fs) / decayTime);
        dampingFilters[(size_t) k].coefficient = dampCoefficient;
    }

    const bool lowCutOn = params[lowCutHz] > 21.0f;
    const float lowCutCoefficient = OnePole::coefficientFor (clampedCorner (params[lowCutHz], fs), fs);
    for (auto& f : lowCutFilters)
        f.coefficient = lowCutCoefficient;

    const float preDelaySamples = fs * (params[preDelayMs] * 0.001f) + 1.0f;

    float wet, dry;
    if (sendMode)
    {
        wet = params[mix];
        dry = 1.0f;
    }
    else
    {
        wet = std::min (2.0f * params[mix], 1.0f);
        dry = std::min (2.0f * (1.0f - params[mix]), 1.0f);
    }

    const float wetWidth = params[width];
    const float injection = frozen ? 0.0f : 0.35f;

    const float diffuserScale = 0.6f * sizeValue + 0.6f;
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

    // Every read whose delay holds still over the block gets its weights here, once.
    CubicTap preDelayTap, diffuserTapLeft[numDiffusers], diffuserTapRight[numDiffusers], lineTap[numLines];
    preDelayTap.set (preDelay[0], preDelaySamples);
    for (int j = 0; j < numDiffusers; ++j)
    {
        diffuserTapLeft[j].set (diffusersLeft[(size_t) j].line, diffDelayLeft[j]);
        diffuserTapRight[j].set (diffusersRight[(size_t) j].line, diffDelayRight[j]);
    }
    for (int k = 0; k < numLines; ++k)
        lineTap[k].set (lines[(size_t) k], lineLength[k]);

    // The samples are worked in chunks, each stage over the whole chunk before the next. The network
    // reads of a chunk all come before its writes, which is the same as reading sample by sample as long
    // as no read reaches a sample written in the same chunk: the chunk is never longer than the
    // shortest delay read from the network.
    float shortestRead = std::min ((float) maxChunk, (float) (lines[0].mask - 4));
    for (int k = 0; k < numLines; ++k)
        shortestRead = std::min (shortestRead, modulated && (k & 1) == 0 ? lineLength[k] - modDepth : lineLength[k]);
    const int chunkLength = std::clamp ((int) shortestRead, 1, maxChunk);

    for (int start = 0; start < ctx.numSamples; start += chunkLength)
    {
        const int n = std::min (chunkLength, ctx.numSamples - start);
        float* const chunkLeft = left + start;
        float* const chunkRight = right + start;

        // Pre-delay (read after the write), low cut and diffusion.
        float diffused[2][maxChunk];
        writeThenReadRun (preDelay[0], preDelayTap, chunkLeft, diffused[0], n);
        writeThenReadRun (preDelay[1], preDelayTap, chunkRight, diffused[1], n);

        if (lowCutOn)
            for (int m = 0; m < n; ++m)
            {
                diffused[0][m] -= lowCutFilters[0].process (diffused[0][m]);
                diffused[1][m] -= lowCutFilters[1].process (diffused[1][m]);
            }

        for (int j = 0; j < numDiffusers; ++j)
        {
            allPassRun (diffusersLeft[(size_t) j], diffuserTapLeft[j], diffused[0], n);
            allPassRun (diffusersRight[(size_t) j], diffuserTapRight[j], diffused[1], n);
        }

        // Network reads. Only the even lines are modulated; the odd ones (and all of them without
        // modulation) read at their fixed lengths.
        float raw[numLines][maxChunk];
        if (modulated)
            readModulated (raw, lineLength, modDepth, modIncrement, n);
        for (int k = 0; k < numLines; ++k)
            if (! modulated || (k & 1) != 0)
                readAheadRun (lines[(size_t) k], lineTap[k], raw[k], n);

        // Damping: the eight filters side by side, sample by sample.
        float o[numLines][maxChunk];
        {
            float state[numLines], coefficient[numLines];
            for (int k = 0; k < numLines; ++k)
            {
                state[k] = dampingFilters[(size_t) k].state;
                coefficient[k] = dampingFilters[(size_t) k].coefficient;
            }
            for (int m = 0; m < n; ++m)
                for (int k = 0; k < numLines; ++k)
                {
                    state[k] += (raw[k][m] - state[k]) * coefficient[k];
                    o[k][m] = state[k];
                }
            for (int k = 0; k < numLines; ++k)
                dampingFilters[(size_t) k].state = state[k];
        }

        // Mixing into the network's new inputs (kept for the writes) and the output taps.
        float in[numLines][maxChunk], mid[maxChunk], side[maxChunk];
        for (int m = 0; m < n; ++m)
        {
            const float dL = diffused[0][m];
            const float dR = diffused[1][m];

            // Unnormalised 8-point Walsh-Hadamard transform, spans 1, 2 and 4.
            const float a0 = o[0][m] + o[1][m], a1 = o[0][m] - o[1][m];
            const float a2 = o[2][m] + o[3][m], a3 = o[2][m] - o[3][m];
            const float a4 = o[4][m] + o[5][m], a5 = o[4][m] - o[5][m];
            const float a6 = o[6][m] + o[7][m], a7 = o[6][m] - o[7][m];
            const float b0 = a0 + a2, b2 = a0 - a2, b1 = a1 + a3, b3 = a1 - a3;
            const float b4 = a4 + a6, b6 = a4 - a6, b5 = a5 + a7, b7 = a5 - a7;

            in[0][m] = (b0 + b4) * 0.35355338f * lineGain[0] + dL * injection;
            in[1][m] = (b1 + b5) * 0.35355338f * lineGain[1] + dR * injection;
            in[2][m] = (b2 + b6) * 0.35355338f * lineGain[2] + dL * injection;
            in[3][m] = (b3 + b7) * 0.35355338f * lineGain[3] + dR * injection;
            in[4][m] = (b0 - b4) * 0.35355338f * lineGain[4] + dL * injection;
            in[5][m] = (b1 - b5) * 0.35355338f * lineGain[5] + dR * injection;
            in[6][m] = (b2 - b6) * 0.35355338f * lineGain[6] + dL * injection;
            in[7][m] = (b3 - b7) * 0.35355338f * lineGain[7] + dR * injection;

            const float tapL = 0.42f * (o[0][m] + o[2][m] + o[4][m] + o[6][m] - 0.5f * (o[1][m] + o[5][m]));
            const float tapR = 0.42f * (o[1][m] + o[3][m] + o[5][m] + o[7][m] - 0.5f * (o[2][m] + o[6][m]));
            mid[m] = (tapL + tapR) * 0.5f;
            side[m] = (tapL - tapR) * 0.5f * wetWidth;
        }

        // Ducking and output.
        for (int m = 0; m < n; ++m)
        {
            const float xL = chunkLeft[m];
            const float xR = chunkRight[m];

            if (duckingOn)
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

            chunkLeft[m] = (mid[m] + side[m]) * wet * duckGain + xL * dry;
            chunkRight[m] = (mid[m] - side[m]) * wet * duckGain + xR * dry;
        }

        for (int k = 0; k < numLines; ++k)
            writeRun (lines[(size_t) k], in[k], n);
    }

    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
