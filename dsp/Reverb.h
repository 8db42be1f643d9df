#pragma once

#include "DspRoutines.h"

#include <array>

namespace veltra::dsp
{
// Stereo reverb: pre-delay, optional low cut, two all-pass diffusion chains and an
// eight-line feedback delay network mixed by a Walsh-Hadamard transform.
struct Reverb : Module
{
    // Places in `params`: the "rev_" parameters in table order (checked by ParamIndexTest).
    enum Param : int
    {
        spaceType,      // choice Room, Plate, Hall, Cosmos
        size,           // 0..1
        decaySeconds,   // to -60 dB
        preDelayMs,
        diffusion,      // 0..1
        dampingHz,      // damping low-pass corner
        lowCutHz,       // off at 21 Hz and below
        width,          // 0..2
        mix,            // 0..1
        modulation,     // choice Off, Lenta, Profunda
        freeze,         // switch
        ducking,        // switch
        numParams
    };

    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

    // Longest run of samples worked stage by stage.
    static constexpr int maxChunk = 64;

    std::array<DelayLine, numLines> lines;
    std::array<OnePole, numLines> dampingFilters;
    std::array<AllPass, numDiffusers> diffusersLeft;
    std::array<AllPass, numDiffusers> diffusersRight;
    std::array<DelayLine, 2> preDelay;
    std::array<OnePole, 2> lowCutFilters;
    float duckEnvelope = 0.0f;
    float duckAttack = 0.0f;
    float duckRelease = 0.0f;
    std::array<double, numLines> modPhases {};
    double sampleRate = 48000.0;
    float duckGain = 1.0f;

    // Dry passes at unity and the mix scales only the wet signal (the master space).
    bool sendMode = false;

private:
    // The network reads of the modulated lines over a chunk of n samples, before the chunk's writes.
    void readModulated (float (&raw)[numLines][maxChunk], const float* lineLength, float modDepth,
                        const double* modIncrement, int n) noexcept;
};
} // namespace veltra::dsp
