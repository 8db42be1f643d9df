#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Pass-through until the effect itself is built.
struct Nova : Module
{
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;
};
} // namespace veltra::dsp
