#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Chorus of two to four voices per channel: taps of one delay line swept by a shared sine LFO,
// spread across the stereo field, summed, tone-filtered and fed back.
struct Orbit : Module
{
    DelayLine lines[2];
    OnePole toneFilters[2];
    float feedback[2] = { 0.0f, 0.0f };  // last wet sample of each channel
    double sampleRate = 48000.0;
    double modPhase = 0.0;               // LFO phase in cycles; survives reset

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;
};
} // namespace veltra::dsp
