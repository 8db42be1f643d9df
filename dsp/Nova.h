#pragma once

#include "CubicTap.h"
#include "DspRoutines.h"

#include <array>

namespace veltra::dsp
{
// Shimmer: grain pitch shifting inside a diffused feedback loop, so each trip climbs (or falls) by the interval.
struct Nova : Module
{
    // Places in `params`: the "nov_" parameters in table order (checked by ParamIndexTest).
    enum Param : int
    {
        interval,     // choice +5, +7, +12, +24, -12 semitones
        mix,          // dry/wet, 0..1
        feedback,     // loop feedback, 0..0.95
        grainMs,      // grain length, 20..200 ms
        randomness,   // random grain offset, 0..1
        diffusion,    // diffuser gain and loop length, 0..1
        toneHz,       // loop low-pass corner
        lowCutHz,     // loop low-cut corner
        width,        // stereo width of the wet signal, 0..1
        tailOnly,     // switch: shift only inside the loop
        freeze,       // switch: hold the loop
        numParams
    };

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
    // One run's read delays and windows of one shifter.
    struct GrainReads
    {
        float phase[maxTapRun], offset[maxTapRun];
        float delayQ[maxTapRun], delayP[maxTapRun], windowQ[maxTapRun], windowP[maxTapRun];
    };

    // What one call works with, fixed for the call.
    struct RunSettings
    {
        CubicTap diffuserTaps[2][2], loopTaps[2];
        float grainLength, ratio, randomAmount, fb, wetGain, dryGain, widthGain;
        bool frozen, shiftInLoopOnly;
    };

    void processRun (float* left, float* right, int n, const RunSettings& settings) noexcept;
    void shiftRun (const float* left, const float* right, int n, const RunSettings& settings,
                   const float (&loopSeq)[2][maxTapRun + 1], float (&x)[2][maxTapRun],
                   float (&shifted)[2][maxTapRun]) noexcept;
    void loopFilterRun (int n, const RunSettings& settings, const float (&loopSeq)[2][maxTapRun + 1],
                        const float (&x)[2][maxTapRun], const float (&shifted)[2][maxTapRun],
                        float (&y)[2][maxTapRun]) noexcept;
    void advanceGrain (GrainShifter& shifter, float length, float ratio, float randomAmount) noexcept;
    void grainPlan (GrainShifter& shifter, GrainReads& reads, int m, float length, float ratio,
                    float randomAmount) noexcept;
    static void grainWindows (GrainReads& reads, float length, int n) noexcept;
    static void grainRun (DelayLine& line, const GrainReads& reads, const float* in, float* out, int n) noexcept;
};
} // namespace veltra::dsp
