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

// Room, Plate, Hall, Cosmos.
constexpr Reverb::SpaceType spaceTypes[] = {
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
    const SpaceType& type = spaceTypes[spaceTypeIndex (params[spaceType])];
    BlockSettings block;
    setNetwork (block, type);
    setInputAndOutput (block, type);

    // Every read whose delay holds still over the block gets its weights here, once.
    for (int k = 0; k < numLines; ++k)
        block.lineTap[k].set (lines[(size_t) k], block.lineLength[k]);

    // The samples are worked in chunks, each stage over the whole chunk before the next. The network
    // reads of a chunk all come before its writes, which is the same as reading sample by sample as long
    // as no read reaches a sample written in the same chunk: the chunk is never longer than the
    // shortest delay read from the network.
    float shortestRead = std::min ((float) maxChunk, (float) (lines[0].mask - 4));
    for (int k = 0; k < numLines; ++k)
        shortestRead = std::min (shortestRead, block.modulated && (k & 1) == 0 ? block.lineLength[k] - block.modDepth
                                                                              : block.lineLength[k]);
    block.chunkLength = std::clamp ((int) shortestRead, 1, maxChunk);

    runChunks (*this, block, left, right, ctx.numSamples);

    updateLevel (left, right, ctx.numSamples);
}

// The network's block settings: line lengths and their decay gains, damping and modulation.
void Reverb::setNetwork (BlockSettings& block, const SpaceType& type) noexcept
{
    const float fs = (float) sampleRate;
    const bool frozen = isOn (params[freeze]);
    const float sizeFactor = (params[size] * 1.15f + 0.45f) * type.scale;
    const float decayTime = std::max (type.decayFactor * params[decaySeconds], 0.1f);

    // Rounded in float: any value other than 0 and 2 counts as the slow setting.
    const float modChoice = std::nearbyint (params[modulation]);
    double modRate = 0.28;
    block.modDepth = fs * (0.45f * 0.001f) * type.modDepthFactor;
    if (modChoice == 2.0f)
    {
        modRate = 0.75;
        block.modDepth = fs * (1.6f * 0.001f) * type.modDepthFactor;
    }
    else if (modChoice == 0.0f)
    {
        block.modDepth = 0.0f;
    }
    block.modulated = block.modDepth > 0.0f;
    for (int k = 0; k < numLines; ++k)
        block.modIncrement[k] = (1.0 + 0.13 * (double) k) * modRate / sampleRate;

    const float dampCorner = frozen ? std::min (0.49f * fs, 20000.0f)
                                    : OnePole::heldCorner (type.dampingFactor * params[dampingHz], fs);
    const float dampCoefficient = OnePole::coefficientFor (dampCorner, fs);
    for (int k = 0; k < numLines; ++k)
    {
        block.lineLength[k] = sizeFactor * lineLengthsMs[k] * 0.001f * fs;
        block.lineGain[k] = frozen ? 1.0f : std::pow (10.0f, -3.0f * (block.lineLength[k] / fs) / decayTime);
        dampingFilters[(size_t) k].coefficient = dampCoefficient;
    }
    block.injection = frozen ? 0.0f : 0.35f;
}

// The block settings around the network: pre-delay, low cut and diffusers before it, the mix after it.
void Reverb::setInputAndOutput (BlockSettings& block, const SpaceType& type) noexcept
{
    const float fs = (float) sampleRate;
    block.duckingOn = isOn (params[ducking]);

    const float diffuserGain = type.diffusionFactor * params[diffusion];
    for (auto& d : diffusersLeft)
        d.gain = diffuserGain;
    for (auto& d : diffusersRight)
        d.gain = diffuserGain;

    block.lowCutOn = params[lowCutHz] > 21.0f;
    const float lowCutCoefficient = OnePole::coefficientForHeld (params[lowCutHz], fs);
    for (auto& f : lowCutFilters)
        f.coefficient = lowCutCoefficient;

    if (sendMode)
    {
        block.wet = params[mix];
        block.dry = 1.0f;
    }
    else
    {
        block.wet = std::min (2.0f * params[mix], 1.0f);
        block.dry = std::min (2.0f * (1.0f - params[mix]), 1.0f);
    }
    block.wetWidth = params[width];

    block.preDelayTap.set (preDelay[0], fs * (params[preDelayMs] * 0.001f) + 1.0f);
    const float diffuserScale = 0.6f * params[size] + 0.6f;
    for (int j = 0; j < numDiffusers; ++j)
    {
        block.diffuserTapLeft[j].set (diffusersLeft[(size_t) j].line,
                                      std::max (1.0f, fs * diffuserDelaysLeft[j] * diffuserScale));
        block.diffuserTapRight[j].set (diffusersRight[(size_t) j].line,
                                       std::max (1.0f, fs * diffuserDelaysRight[j] * diffuserScale));
    }
}
} // namespace veltra::dsp
