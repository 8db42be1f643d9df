#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Lo-fi texture: wow and flutter, radio band, sample-and-hold, bit reduction, hiss, clicks and rumble.
struct Noise : Module
{
    // Places in `params`: the "noi_" parameters in table order (checked by ParamIndexTest).
    enum Param : int
    {
        noiseType,    // choice vinyl, tape, radio
        vinyl,        // click density and level, 0..1
        hiss,         // hiss level, 0..1
        wow,          // slow pitch wobble, 0..1
        flutter,      // fast pitch wobble, 0..1
        bits,         // bit depth 4..16; 15.9 and above: none
        rateReduction,// sample-and-hold amount 0..1; 0.01 and below: none
        toneHz,       // tone low-pass corner
        mix,          // dry/wet, 0..1
        follow,       // switch: noise only while the voice sounds
        stereo,       // switch: independent noise per channel
        numParams
    };

    DelayLine wowLines[2];
    OnePole toneFilters[2];
    OnePole hissLowCut[2];
    OnePole hissHighCut[2];
    OnePole radioLowCut[2];
    OnePole radioHighCut[2];
    OnePole clickFilters[2];
    XorShift32 randomState;      // seeded once, runs on across resets
    float envelope = 0.0f;       // voice follower for "follow"
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    double sampleRate = 48000.0;
    double wowPhase = 0.0;       // in cycles
    double flutterPhase = 0.0;
    float heldSamples[2] = {};
    float clickLevels[2] = {};
    int holdCounter = 0;
    float flutterJitter = 0.0f;  // -1..1, new every flutter cycle
    float rumble = 0.0f;

    ~Noise() override = default;
    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;
};
} // namespace veltra::dsp
