#pragma once

#include "CubicTap.h"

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

    // What process works out once per call for the chunk loop.
    struct BlockSettings
    {
        CubicTap preDelayTap, diffuserTapLeft[numDiffusers], diffuserTapRight[numDiffusers], lineTap[numLines];
        float lineLength[numLines] {}, lineGain[numLines] {};
        double modIncrement[numLines] {};
        float modDepth = 0.0f, wet = 0.0f, dry = 1.0f, wetWidth = 1.0f, injection = 0.0f;
        bool modulated = false, lowCutOn = false, duckingOn = false;
        int chunkLength = 1;
    };

    // The per-sample work of a call, given its block settings: one source (ReverbChunks.inl) built twice,
    // for any x86-64 processor and for those with AVX2 and FMA; the faster one the processor runs is
    // chosen at construction.
    using ChunkRoutine = void (*) (Reverb&, const BlockSettings&, float* left, float* right, int numSamples) noexcept;
    ChunkRoutine runChunks = fastestChunkRoutine();

    static ChunkRoutine baselineChunkRoutine() noexcept;
    static ChunkRoutine fastestChunkRoutine() noexcept;

    // One row of the table of space types (Room, Plate, Hall, Cosmos).
    struct SpaceType
    {
        float scale;          // line length scale
        float decayFactor;
        float dampingFactor;
        float diffusionFactor;
        float modDepthFactor;
    };

private:
    void setNetwork (BlockSettings& block, const SpaceType& type) noexcept;
    void setInputAndOutput (BlockSettings& block, const SpaceType& type) noexcept;
};
} // namespace veltra::dsp
