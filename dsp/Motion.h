#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Pass-through until the effect itself is built.
struct Motion : Module
{
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

    // Step 0..15 at the start of the last block.
    int currentStep = 0;
};
} // namespace veltra::dsp
