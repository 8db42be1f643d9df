#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Stereo echo timed by a note value of the tempo or in milliseconds, the right side a ratio of the
// left. Routings mono, stereo and ping-pong; the repeats pass a low cut, a tone low-pass and an
// optional soft saturation. Freeze, reverse grains and ducking.
//
// params: 0 sync, 1 note, 2 ms, 3 ratio, 4 feedback, 5 color, 6 mix, 7 tone (Hz), 8 low cut (Hz),
//         9 width, 10 pan, 11 mod rate (Hz), 12 mod depth, 13 mode, 14 saturate, 15 duck,
//         16 freeze, 17 reverse.
struct Delay : Module
{
    DelayLine lines[2];
    OnePole toneFilters[2];
    OnePole lowCutFilters[2];
    float duckEnvelope = 0.0f;
    float duckAttack = 0.0f;
    float duckRelease = 0.0f;
    float reversePhases[2] = { 0.0f, 0.0f };
    // Glided time of each side in samples; 0 or less means not set since the last reset.
    float delaySamples[2] = { 0.0f, 0.0f };
    double sampleRate = 48000.0;
    double modPhase = 0.0;
    float duckGain = 1.0f;

    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;

private:
    float reverseTap (int side) noexcept;
};
} // namespace veltra::dsp
