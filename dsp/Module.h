#pragma once

#include <juce_core/juce_core.h>

namespace veltra
{
// Fixed slot of every effect module in the processor, and its index in every per-module array.
enum ModuleId : int
{
    Saturate = 0, Orbit = 1, Warp = 2, Delay = 3, Reverb = 4,
    Nova = 5, Filter = 6, Motion = 7, Focus = 8, Noise = 9
};

constexpr int numModules = 10;

// Three-letter prefix of each module's parameter IDs, indexed by ModuleId.
extern const char* const modulePrefixes[numModules];

// ID of a module's on switch ("sat_on" ...); the index is clamped to 0..9.
juce::String moduleOnParamId (int moduleIndex);

namespace dsp
{
// What the processor hands to every process call.
struct BlockContext
{
    double sampleRate = 48000.0;
    double bpm = 120.0;          // clamped to 30..300
    double ppqPosition = 0.0;    // position in quarter notes at the first sample
    bool isPlaying = false;
    int numSamples = 0;          // 1 .. prepared maximum
};

// Common interface of the ten effect modules.
struct Module
{
    static constexpr int maxParams = 40;

    // Filled by the processor once per block, in parameter-table order, without the module's "_on" switch.
    float params[maxParams] = {};
    // Peak of the module's output for display.
    float level = 0.0f;

    virtual ~Module() = default;
    // Allocates all memory and ends with reset().
    virtual void prepare (double sampleRate, int maxBlockSize) = 0;
    // Clears running signal state without reallocating.
    virtual void reset() = 0;
    // Processes ctx.numSamples samples of both channels in place, then updates the level.
    virtual void process (float* left, float* right, const BlockContext& ctx) = 0;

    // Peak over every fourth sample; the displayed level falls by 0.9 per call.
    void updateLevel (const float* left, const float* right, int numSamples) noexcept;
};

} // namespace dsp
} // namespace veltra
