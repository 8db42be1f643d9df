#pragma once

#include "DspRoutines.h"

namespace veltra::dsp
{
// Stereo echo timed by a note value of the tempo or in milliseconds, the right side a ratio of the
// left. Routings mono, stereo and ping-pong; the repeats pass a low cut, a tone low-pass and an
// optional soft saturation. Freeze, reverse grains and ducking.
struct Delay : Module
{
    // Positions in params, in parameter-table order ("dly_sync" .. "dly_rev").
    enum Param : int
    {
        sync,          // time from the note value (on) or from timeMs (off)
        note,          // note value index of noteLengthBeats
        timeMs,
        ratio,         // right time as a multiple of the left
        feedback,
        color,         // drive of the repeats' saturation
        mix,
        toneHz,
        lowCutHz,
        width,         // 0..2
        pan,           // -1..1
        modRateHz,
        modDepth,      // 0..1, up to 2.5 ms
        mode,          // 0 mono, 1 stereo, 2 ping-pong
        saturate,
        duck,
        freeze,
        reverse,
        numParams
    };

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
    struct RunSettings;

    float reverseTap (int side) noexcept;
    template <int routing, bool frozen>
    void runReverse (float* left, float* right, int numSamples, const RunSettings& settings) noexcept;
    template <int routing, bool frozen>
    void run (float* left, float* right, int numSamples, const RunSettings& settings) noexcept;
    template <int routing, bool frozen>
    void runPiece (float* left, float* right, int length, const float* delaysLeft, const float* delaysRight,
                   const RunSettings& settings) noexcept;
};
} // namespace veltra::dsp
