#pragma once

#include "DspRoutines.h"

#include <array>

namespace veltra::dsp
{
// Shimmer: grain pitch shifting inside a diffused feedback loop, so each trip climbs (or falls) by the interval.
struct Nova : Module
{
    // One two-tap grain pitch shifter.
    struct GrainShifter
    {
        DelayLine line;
        float phase = 0.0f;   // position in the current grain, 0 .. length
        float offset = 0.0f;  // extra read delay of the current grain, drawn at every wrap
    };

    std::array<GrainShifter, 2> loopShifters;
    std::array<GrainShifter, 2> inputShifters;
    std::array<DelayLine, 2> loopDelays;
    std::array<std::array<AllPass, 2>, 2> diffusers;
    std::array<OnePole, 2> toneFilters;
    std::array<OnePole, 2> lowCutFilters;
    float loopOut[2] = { 0.0f, 0.0f };   // last loop read: the feedback and the wet output
    XorShift32 randomState;              // shared by all four shifters, never reseeded
    double sampleRate = 48000.0;

    ~Nova() override = default;
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

private:
    float grainStep (GrainShifter& shifter, float input, float length, float ratio, float randomAmount) noexcept;
};
} // namespace veltra::dsp
