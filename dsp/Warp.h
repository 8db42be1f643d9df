#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Phaser (4, 8 or 12 swept first-order all-passes) or flanger (swept short delay), both with
// feedback, a stereo LFO offset and an optional polarity flip of the wet signal.
struct Warp : Module
{
    // Positions in params, in parameter-table order ("wrp_mode" .. "wrp_inv").
    enum Param : int
    {
        mode,          // 0 phaser, 1 flanger
        stages,        // 0..2: 4, 8 or 12 stages
        rateHz,
        depth,         // 0..1: up to 2.5 octaves or 4.5 ms
        feedbackGain,  // -0.95..0.95
        centre,        // 0..1
        width,         // 0..1: the right channel's LFO 0..180 degrees later
        mix,
        invert,
        numParams
    };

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
