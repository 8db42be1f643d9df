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

    // The LFO and the phaser's coefficients are worked out this many samples at a time.
    static constexpr int chunkLength = 64;

private:
    struct CallSettings;
    // Sines, or all-pass coefficients, of a chunk: [0] left, [1] right.
    using ChunkValues = float[2][chunkLength];

    void runPhaser (float* left, float* right, int numSamples, const CallSettings& settings) noexcept;
    void runFlanger (float* left, float* right, int numSamples, const CallSettings& settings) noexcept;
    void nearSines (ChunkValues& sines, int length, const CallSettings& settings) noexcept;
    void librarySines (ChunkValues& sines, int length, const CallSettings& settings) noexcept;
};
} // namespace veltra::dsp
