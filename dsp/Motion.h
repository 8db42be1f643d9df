#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Tempo-synchronised volume or pan modulator driven by an LFO shape or a 16-step pattern.
//
// params: 0 mode, 1 shape (4 = steps), 2 rate, 3 sync, 4 depth, 5 smoothing, 6 swing,
// 7 width, 8 mix, 9..24 the sixteen steps.
struct Motion : Module
{
    static constexpr int numSteps = 16;
    static constexpr int firstStepParam = 9;

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

    // Phase in cycles; one cycle is one step of the pattern.
    double lfoPhase = 0.0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    double sampleRate = 48000.0;
    // Step 0..15 at the start of the last block.
    int currentStep = 0;
};
} // namespace veltra::dsp
