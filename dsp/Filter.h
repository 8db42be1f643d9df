#pragma once

#include "DspRoutines.h"

#include <array>

namespace veltra::dsp
{
// Resonant state-variable filter (LP, HP, BP, notch; 12 or 24 dB) with drive, moved by an LFO and an envelope.
struct Filter : Module
{
    // Positions in params, in parameter-table order ("flt_type" .. "flt_mix").
    enum Param : int
    {
        type,          // 0 LP, 1 HP, 2 BP, 3 notch
        slope,         // 0 12 dB, 1 24 dB
        cutoffHz,
        resonance,     // 0..1
        drive,         // 0..1
        lfoRate,       // 0..1, a note value when synchronised
        lfoSync,
        lfoDepth,      // 0..1, up to 3.5 octaves
        lfoShape,      // 0 sine, 1 triangle, 2 square, 3 random
        envAmount,     // -1..1, up to 5 octaves
        envSpeed,      // 0..1, release 30..630 ms
        mix,
        numParams
    };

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
