#include "Warp.h"

#include "CubicPair.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
// The LFO and the phaser's coefficients are worked out this many samples at a time.
constexpr int chunkLength = 64;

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

// Sines, or all-pass coefficients, of a chunk: [0] left, [1] right.
using ChunkValues = float[2][chunkLength];

// The phaser over one chunk, both channels side by side, with each sample's all-pass coefficients.
// Meanwhile, four samples at a time, the coefficients of the next chunk are worked out from its sines
// (nextLength of them): that arithmetic runs in the time the chain of stages leaves free.
template <size_t numStages>
void runPhaser (float (&states)[2][Warp::maxStages], float (&feedback)[2], float* left, float* right, int length,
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

void Warp::process (float* left, float* right, const BlockContext& ctx)
{
    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        const float fs = (float) sampleRate;
        const bool flanger = isOn (params[mode]);
        const int numStages = 4 * std::clamp (roundChoice (params[stages]), 0, 2) + 4;
        const float octaves = params[depth] * 2.5f;
        const float flangerSweep = params[depth] * 4.5f;
        const float g = params[feedbackGain];
        const double phaseOffset[2] = { 0.0, (double) (params[width] * 0.5f) };
        Gains gains;
        gains.feedback = FloatPair::both (g);
        gains.dry = FloatPair::both (1.0f - 0.5f * params[mix]);
        gains.wet = FloatPair::both (params[mix] * (isOn (params[invert]) ? -1.0f : 1.0f));
        const double increment = (double) (params[rateHz] / fs);

        const float centreHz = 180.0f * std::pow (12.0f, params[centre]);
        // Keep the corner clear of half the sample rate, where the all-pass coefficient flips
        // past -1 and the stages run away.
        const float maxCorner = std::min (16000.0f, 0.45f * fs);
        const float flangerBaseMs = 2.0f * params[centre] + 0.25f;

        // The right channel's sine is the left one turned by the fixed offset angle, so one sine and one
        // cosine per sample serve both: sin(a + b) = sin a cos b + cos a sin b.
        float turnCos[2], turnSin[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float angle = twoPi * (float) (phaseOffset[ch] - std::floor (phaseOffset[ch]));
            turnCos[ch] = std::cos (angle);
            turnSin[ch] = std::sin (angle);
        }

        const auto runPhaserChunk = numStages == 4 ? runPhaser<4> : (numStages == 8 ? runPhaser<8> : runPhaser<12>);
        const Sweep sweep { octaves, centreHz, maxCorner, fs };
        float* const leftBuf = lines[0].buffer.data();
        float* const rightBuf = lines[1].buffer.data();
        const int lineMask = lines[0].mask;
        const FloatPair maxDelay = FloatPair::both ((float) (lineMask - 4));
        int writeIndex = lines[0].writeIndex;

        auto makeSines = [&] (ChunkValues& sines, int length)
        {
            for (int n = 0; n < length; ++n)
            {
                const float angle = twoPi * (float) (modPhase - std::floor (modPhase));
                const float lfoSin = std::sin (angle);
                const float lfoCos = std::cos (angle);
                for (int ch = 0; ch < 2; ++ch)
                    sines[ch][n] = lfoSin * turnCos[ch] + lfoCos * turnSin[ch];
                advanceCycle (modPhase, increment);
            }
        };

        // The phaser's sines by series, within a float rounding step of the library's; the flanger, whose
        // delay magnifies the smallest change of the sine, keeps the library's.
        auto makeSinesNear = [&] (ChunkValues& sines, int length)
        {
            float angles[chunkLength];
            for (int n = 0; n < length; ++n)
            {
                angles[n] = twoPi * (float) (modPhase - std::floor (modPhase));
                advanceCycle (modPhase, increment);
            }
            for (int n = 0; n < length; ++n)
            {
                float lfoSin, lfoCos;
                sinCosNear (angles[n], lfoSin, lfoCos);
                sines[0][n] = lfoSin * turnCos[0] + lfoCos * turnSin[0];
                sines[1][n] = lfoSin * turnCos[1] + lfoCos * turnSin[1];
            }
        };

        ChunkValues sines, coefficients[2];
        if (! flanger)
        {
            // Each chunk's sines are made before its coefficients, one chunk ahead of the stages.
            const int firstLength = std::min (chunkLength, numSamples);
            makeSinesNear (sines, firstLength);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < firstLength; ++n)
                    coefficients[0][ch][n] = sweep.coefficient (sines[ch][n]);

            for (int chunk = 0, turn = 0; chunk < numSamples; chunk += chunkLength, turn ^= 1)
            {
                const int length = std::min (chunkLength, numSamples - chunk);
                const int nextLength = std::clamp (numSamples - chunk - chunkLength, 0, chunkLength);
                makeSinesNear (sines, nextLength);
                runPhaserChunk (allPassStates, feedback, left + chunk, right + chunk, length, coefficients[turn],
                                sines, coefficients[turn ^ 1], nextLength, sweep, gains);
            }
        }
        else
        {
            const FloatPair fbGain = FloatPair::both (g);
            const FloatPair limit = FloatPair::both (1.5f), negLimit = FloatPair::both (-1.5f);
            const FloatPair half = FloatPair::both (0.5f);
            for (int chunk = 0; chunk < numSamples; chunk += chunkLength)
            {
                const int length = std::min (chunkLength, numSamples - chunk);
                float* const l = left + chunk;
                float* const r = right + chunk;
                makeSines (sines, length);
                for (int n = 0; n < length; ++n)
                {
                    const FloatPair s = FloatPair::of (sines[0][n], sines[1][n]);
                    const FloatPair d = (FloatPair::both (flangerBaseMs) + (half * s + half) * FloatPair::both (flangerSweep))
                                        * FloatPair::both (0.001f) * FloatPair::both (fs);
                    const FloatPair w = readCubicPair (leftBuf, rightBuf, lineMask, writeIndex, d, maxDelay);
                    const FloatPair x = FloatPair::of (l[n], r[n]);
                    const FloatPair written = clamp (w * fbGain, negLimit, limit) + x;
                    leftBuf[writeIndex] = written.first();
                    rightBuf[writeIndex] = written.second();
                    writeIndex = (writeIndex + 1) & lineMask;
                    const FloatPair out = gains.dry * x + gains.wet * w;
                    l[n] = out.first();
                    r[n] = out.second();
                }
            }
        }
        lines[0].writeIndex = lines[1].writeIndex = writeIndex;
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
