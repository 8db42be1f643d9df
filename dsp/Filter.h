#pragma once

#include "DspRoutines.h"

#include <array>

namespace veltra::dsp
{
// Resonant state-variable filter (LP, HP, BP, notch; 12 or 24 dB) with drive, moved by an LFO and an envelope.
struct Filter : Module
{
    std::array<Svf, 4> stages;   // first stage L, R, second stage L, R
    double lfoPhase = 0.0;       // cycles, runs on across resets
    float envelope = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    XorShift32 randomState;      // random LFO shape, never reseeded
    float randomTarget = 0.0f;
    float randomValue = 0.0f;
    double lastLfoPhase = 0.0;   // LFO phase at the start of the previous 16-sample piece
    double sampleRate = 48000.0;

    ~Filter() override = default;
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, const BlockContext& ctx) override;
};
} // namespace veltra::dsp
