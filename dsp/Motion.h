#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Tempo-synchronised volume or pan modulator driven by an LFO shape or a 16-step pattern.
struct Motion : Module
{
    static constexpr int numSteps = 16;

    // Places in `params`: the "mot_" parameters in table order (checked by ParamIndexTest).
    enum Param : int
    {
        mode,         // choice volume, pan
        shape,        // choice sine, triangle, square, ramp, steps
        rate,         // 0..1; a note value when synchronised; one cycle is one step
        sync,         // switch: synchronised to the tempo
        depth,        // 0..1
        smoothing,    // gain smoothing 0..1, for 0.4..40.4 ms
        swing,        // swing of the step pattern, 0..0.5
        width,        // right channel's offset in volume mode, 0..1
        mix,          // dry/wet, 0..1
        firstStep,    // switches of steps 0..15 follow
        numParams = firstStep + numSteps
    };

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
