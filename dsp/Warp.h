#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Phaser (4, 8 or 12 swept first-order all-passes) or flanger (swept short delay), both with
// feedback, a stereo LFO offset and an optional polarity flip of the wet signal.
struct Warp : Module
{
    static constexpr int maxStages = 12;

    float allPassStates[2][maxStages] = {};
    DelayLine lines[2];                  // flanger
    float feedback[2] = { 0.0f, 0.0f };  // last phaser output of each channel
    double sampleRate = 48000.0;
    double modPhase = 0.0;               // LFO phase in cycles; survives reset

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;
};
} // namespace veltra::dsp
