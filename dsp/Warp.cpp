#include "Warp.h"

#include "CubicPair.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
constexpr int chunkLength = Warp::chunkLength;

struct Gains
{
    FloatPair feedback, dry, wet;
};

// The phaser's all-pass coefficient from the LFO sine: corner = centre * 2^(octaves * s), held to
// 30 Hz .. maxCorner; k = tan(pi corner / fs); coefficient (1 - k) / (1 + k).
struct Sweep
{
    float octaves, centreHz, maxCorner, fs;

    float coefficient (float s) const noexcept
    {
        const float sweep = poly::exp2 (octaves * s);
        const float fc = std::clamp (centreHz * sweep, 30.0f, maxCorner);
        const float k = tanNear (pi * fc / fs);
        return (1.0f - k) / (1.0f + k);
    }
};

using ChunkValues = float[2][chunkLength];

// The phaser over one chunk, both channels side by side, with each sample's all-pass coefficients.
// Meanwhile, four samples at a time, the coefficients of the next chunk are worked out from its sines
// (nextLength of them): that arithmetic runs in the time the chain of stages leaves free.
template <size_t numStages>
void runPhaserChunk (float (&states)[2][Warp::maxStages], float (&feedback)[2], float* left, float* right, int length,
                const ChunkValues& coefficients, const ChunkValues& nextSines, ChunkValues& next, int nextLength,
                const Sweep& sweep, const Gains& gains) noexcept
{
    FloatPair z[numStages];
    for (size_t i = 0; i < numStages; ++i)
        z[i] = FloatPair::of (states[0][i], states[1][i]);
    FloatPair last = FloatPair::of (feedback[0], feedback[1]);

    for (int n = 0; n < length; ++n)
    {
        if ((n & 3) == 0 && n + 4 <= nextLength)
            for (int ch = 0; ch < 2; ++ch)
                for (int j = n; j < n + 4; ++j)
                    next[ch][j] = sweep.coefficient (nextSines[ch][j]);

        const FloatPair x = FloatPair::of (left[n], right[n]);
        const FloatPair a = FloatPair::of (coefficients[0][n], coefficients[1][n]);
        FloatPair u = x + gains.feedback * last;
        for (size_t i = 0; i < numStages; ++i)
        {
            const FloatPair y = z[i] - a * u;
            z[i] = u + a * y;
            u = y;
        }
        last = u;
        const FloatPair out = gains.dry * x + gains.wet * u;
        left[n] = out.first();
        right[n] = out.second();
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int j = nextLength & ~3; j < nextLength; ++j)
            next[ch][j] = sweep.coefficient (nextSines[ch][j]);

    for (size_t i = 0; i < numStages; ++i)
    {
        states[0][i] = z[i].first();
        states[1][i] = z[i].second();
    }
    feedback[0] = last.first();
    feedback[1] = last.second();
}
} // namespace

void Warp::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        line.allocate ((int) (0.02 * sampleRate));
    reset();
}

void Warp::reset()
{
    for (auto& row : allPassStates)
        std::fill (std::begin (row), std::end (row), 0.0f);
    feedback[0] = feedback[1] = 0.0f;
    for (auto& line : lines)
        line.clear();
}

// What one call works with, fixed for the call.
struct Warp::CallSettings
{
    Gains gains;
    Sweep sweep;
    float turnCos[2], turnSin[2];   // the right channel's LFO turned by its offset; the left's by 0
    float flangerBaseMs, flangerSweepMs;
    double increment;
    int numStages;
};

void Warp::process (float* left, float* right, const BlockContext& ctx)
{
    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const float fs = (float) sampleRate;
        CallSettings s;
        s.numStages = 4 * std::clamp (roundChoice (params[stages]), 0, 2) + 4;
        s.flangerSweepMs = params[depth] * 4.5f;
        s.flangerBaseMs = 2.0f * params[centre] + 0.25f;
        s.gains.feedback = FloatPair::both (params[feedbackGain]);
        s.gains.dry = FloatPair::both (1.0f - 0.5f * params[mix]);
        s.gains.wet = FloatPair::both (params[mix] * (isOn (params[invert]) ? -1.0f : 1.0f));
        s.increment = (double) (params[rateHz] / fs);

        // Keep the corner clear of half the sample rate, where the all-pass coefficient flips past -1 and
        // the stages run away.
        s.sweep = { params[depth] * 2.5f, 180.0f * std::pow (12.0f, params[centre]), std::min (16000.0f, 0.45f * fs),
                    fs };

        // The right channel's sine is the left one turned by the fixed offset angle, so one sine and one
        // cosine per sample serve both: sin(a + b) = sin a cos b + cos a sin b.
        const double phaseOffset[2] = { 0.0, (double) (params[width] * 0.5f) };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float angle = twoPi * (float) (phaseOffset[ch] - std::floor (phaseOffset[ch]));
            s.turnCos[ch] = std::cos (angle);
            s.turnSin[ch] = std::sin (angle);
        }

        if (isOn (params[mode]))
            runFlanger (left, right, numSamples, s);
        else
            runPhaser (left, right, numSamples, s);
    }

    updateLevel (left, right, numSamples);
}

// Each chunk's sines are made before its coefficients, one chunk ahead of the stages, so that the
// coefficients of the next chunk are worked out while the stages run (runPhaserChunk).
void Warp::runPhaser (float* left, float* right, int numSamples, const CallSettings& s) noexcept
{
    const auto runChunk = s.numStages == 4 ? runPhaserChunk<4>
                        : (s.numStages == 8 ? runPhaserChunk<8> : runPhaserChunk<12>);
    ChunkValues sines, coefficients[2];
    const int firstLength = std::min (chunkLength, numSamples);
    nearSines (sines, firstLength, s);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < firstLength; ++n)
            coefficients[0][ch][n] = s.sweep.coefficient (sines[ch][n]);

    for (int chunk = 0, turn = 0; chunk < numSamples; chunk += chunkLength, turn ^= 1)
    {
        const int length = std::min (chunkLength, numSamples - chunk);
        const int nextLength = std::clamp (numSamples - chunk - chunkLength, 0, chunkLength);
        nearSines (sines, nextLength, s);
        runChunk (allPassStates, feedback, left + chunk, right + chunk, length, coefficients[turn], sines,
                  coefficients[turn ^ 1], nextLength, s.sweep, s.gains);
    }
}

// The flanger sample by sample, both channels side by side: the read before the write, the fed-back
// sample held to ±1.5 before the input is added.
void Warp::runFlanger (float* left, float* right, int numSamples, const CallSettings& settings) noexcept
{
    const CallSettings s = settings;   // a local copy, which the stores to the samples and lines cannot alias
    const float fs = s.sweep.fs;
    float* const leftBuf = lines[0].buffer.data();
    float* const rightBuf = lines[1].buffer.data();
    const int lineMask = lines[0].mask;
    const FloatPair maxDelay = FloatPair::both ((float) (lineMask - 4));
    int writeIndex = lines[0].writeIndex;
    const FloatPair limit = FloatPair::both (1.5f), negLimit = FloatPair::both (-1.5f);
    const FloatPair half = FloatPair::both (0.5f);
    ChunkValues sines;
    for (int chunk = 0; chunk < numSamples; chunk += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - chunk);
        float* const l = left + chunk;
        float* const r = right + chunk;
        librarySines (sines, length, s);
        for (int n = 0; n < length; ++n)
        {
            const FloatPair sine = FloatPair::of (sines[0][n], sines[1][n]);
            const FloatPair sweepMs = (half * sine + half) * FloatPair::both (s.flangerSweepMs);
            const FloatPair d = (FloatPair::both (s.flangerBaseMs) + sweepMs) * FloatPair::both (0.001f)
                                * FloatPair::both (fs);
            const FloatPair w = readCubicPair (leftBuf, rightBuf, lineMask, writeIndex, d, maxDelay);
            const FloatPair x = FloatPair::of (l[n], r[n]);
            const FloatPair written = clamp (w * s.gains.feedback, negLimit, limit) + x;
            leftBuf[writeIndex] = written.first();
            rightBuf[writeIndex] = written.second();
            writeIndex = (writeIndex + 1) & lineMask;
            const FloatPair out = s.gains.dry * x + s.gains.wet * w;
            l[n] = out.first();
            r[n] = out.second();
        }
    }
    lines[0].writeIndex = lines[1].writeIndex = writeIndex;
}

// The LFO's sines of both channels over a chunk, by sinCosNear: the phaser's, within a float rounding
// step of the library's.
void Warp::nearSines (ChunkValues& sines, int length, const CallSettings& s) noexcept
{
    float angles[chunkLength];
    for (int n = 0; n < length; ++n)
    {
        angles[n] = twoPi * (float) (modPhase - std::floor (modPhase));
        advanceCycle (modPhase, s.increment);
    }
    const float turnCos0 = s.turnCos[0], turnCos1 = s.turnCos[1], turnSin0 = s.turnSin[0], turnSin1 = s.turnSin[1];
    for (int n = 0; n < length; ++n)
    {
        float lfoSin, lfoCos;
        sinCosNear (angles[n], lfoSin, lfoCos);
        sines[0][n] = lfoSin * turnCos0 + lfoCos * turnSin0;
        sines[1][n] = lfoSin * turnCos1 + lfoCos * turnSin1;
    }
}

// The same by the library's sine and cosine: the flanger's, whose delay magnifies the smallest change of
// the sine, keeps them.
void Warp::librarySines (ChunkValues& sines, int length, const CallSettings& settings) noexcept
{
    const CallSettings s = settings;
    for (int n = 0; n < length; ++n)
    {
        const float angle = twoPi * (float) (modPhase - std::floor (modPhase));
        const float lfoSin = std::sin (angle);
        const float lfoCos = std::cos (angle);
        for (int ch = 0; ch < 2; ++ch)
            sines[ch][n] = lfoSin * s.turnCos[ch] + lfoCos * s.turnSin[ch];
        advanceCycle (modPhase, s.increment);
    }
}
} // namespace veltra::dsp
