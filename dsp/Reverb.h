#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Pass-through until the effect itself is built.
struct Reverb : Module
{
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

    // Dry passes at unity and the mix scales only the wet signal (the master space).
    bool sendMode = false;
};
} // namespace veltra::dsp
