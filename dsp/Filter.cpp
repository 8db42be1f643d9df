#include "Filter.h"

#include "FastMath.h"
#include "FloatPair.h"
#include "TubeCurve.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
constexpr int pieceLength = 16;   // the cutoff is recomputed this often
constexpr int randomShape = 3;

// Svf::setCoefficients with the tangent already worked out: all four stages share the cutoff, so one
// tangent serves them (the same value each would compute for itself).
void setStage (Svf& svf, float g, float q) noexcept
{
    svf.g = g;
    svf.k = 1.0f / std::max (q, 0.05f);
    svf.a1 = 1.0f / (1.0f + g * (g + svf.k));
    svf.a2 = g * svf.a1;
    svf.a3 = g * svf.a2;
}

void copyCoefficients (const Svf& from, Svf& to) noexcept
{
    to.g = from.g;
    to.k = from.k;
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.a3 = from.a3;
}

// The same stage of both channels, coefficients and states held in pairs (left, right) over a piece.
struct StagePair
{
    FloatPair s1, s2, k, a1, a2, a3;

    StagePair (const Svf& l, const Svf& r) noexcept
        : s1 (FloatPair::of (l.s1, r.s1)), s2 (FloatPair::of (l.s2, r.s2)), k (FloatPair::of (l.k, r.k)),
          a1 (FloatPair::of (l.a1, r.a1)), a2 (FloatPair::of (l.a2, r.a2)), a3 (FloatPair::of (l.a3, r.a3)) {}

    void store (Svf& l, Svf& r) const noexcept
    {
        l.s1 = s1.first();  r.s1 = s1.second();
        l.s2 = s2.first();  r.s2 = s2.second();
    }

    // Svf::process followed by the chosen response; d is the stage's input.
    template <int type>
    FloatPair step (FloatPair d) noexcept
    {
        const FloatPair two = FloatPair::both (2.0f);
        const FloatPair w = d - s2;
        const FloatPair b = a1 * s1 + a2 * w;
        const FloatPair l = s2 + a2 * s1 + a3 * w;
        s1 = two * b - s1;
        s2 = two * l - s2;
        if constexpr (type == 1)
            return d - k * b - l;
        else if constexpr (type == 2)
            return k * b;
        else if constexpr (type == 3)
            return d - k * b;
        else
            return l;
    }
};

struct PieceSettings
{
    float driveGain, driveCompensation, mix;
};

// The envelope follower over the input samples [from, to) of both channels.
struct Follower
{
    float value, attack, release;

    void step (float l, float r) noexcept
    {
        const float x = std::abs ((l + r) * 0.5f);
        const float a = x > value ? attack : release;
        value = (1.0f - a) * x + a * value;
    }

    void run (const float* left, const float* right, int from, int to) noexcept
    {
        for (int n = from; n < to; ++n)
            step (left[n], right[n]);
    }
};

// Samples [start, end) of both channels through the stages, left and right side by side. The follower
// meanwhile reads the next piece's input (still untouched), [end, followEnd), so that the two recursions
// run side by side.
template <int type, bool steep, bool driven>
void runPiece (std::array<Svf, 4>& stages, float* left, float* right, int start, int end, int followEnd,
               Follower& follower, const PieceSettings& p) noexcept
{
    StagePair first (stages[0], stages[1]), second (stages[2], stages[3]);
    const FloatPair gain = FloatPair::both (p.driveGain), compensation = FloatPair::both (p.driveCompensation);
    const FloatPair dryGain = FloatPair::both (1.0f - p.mix), wetGain = FloatPair::both (p.mix);

    auto filterSample = [&] (int n)
    {
        const FloatPair in = FloatPair::of (left[n], right[n]);
        FloatPair d = in;
        if constexpr (driven)
            d = tubeCurve (in * gain) * compensation;
        FloatPair y = first.template step<type> (d);
        if constexpr (steep)
            y = second.template step<type> (y);
        const FloatPair out = dryGain * in + y * wetGain;
        left[n] = out.first();
        right[n] = out.second();
    };

    const int shift = end - start;
    const int together = std::min (followEnd - end, shift);
    Follower f = follower;
    int n = start;
    for (; n < start + together; ++n)
    {
        f.step (left[n + shift], right[n + shift]);
        filterSample (n);
    }
    for (; n < end; ++n)
        filterSample (n);
    follower = f;

    first.store (stages[0], stages[1]);
    second.store (stages[2], stages[3]);
}

using PieceRunner = void (*) (std::array<Svf, 4>&, float*, float*, int, int, int, Follower&, const PieceSettings&);

template <int type>
PieceRunner runnerFor (bool steep, bool driven) noexcept
{
    if (steep)
        return driven ? runPiece<type, true, true> : runPiece<type, true, false>;
    return driven ? runPiece<type, false, true> : runPiece<type, false, false>;
}

PieceRunner runnerFor (int type, bool steep, bool driven) noexcept
{
    switch (type)
    {
        case 1:  return runnerFor<1> (steep, driven);
        case 2:  return runnerFor<2> (steep, driven);
        case 3:  return runnerFor<3> (steep, driven);
        default: return runnerFor<0> (steep, driven);
    }
}
} // namespace

void Filter::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void Filter::reset()
{
    for (auto& s : stages)
        s.resetState();
    envelope = 0.0f;
}

void Filter::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;

    const int responseType = std::clamp (roundChoice (params[type]), 0, 3);
    const bool steep = params[slope] > 0.5f;
    const int shape = std::clamp (roundChoice (params[lfoShape]), 0, 3);

    const float resonanceQ = std::pow (params[resonance], 1.6f) * (steep ? 9.0f : 16.0f) + 0.5f;
    const float secondQ = steep ? 0.707f : resonanceQ;

    PieceSettings piece;
    piece.driveGain = params[drive] * 7.0f + 1.0f;
    piece.driveCompensation = 1.0f / std::sqrt (piece.driveGain);
    piece.mix = params[mix];
    const bool driven = piece.driveGain > 1.01f;
    const PieceRunner runPieceOf = runnerFor (responseType, steep, driven);

    attackCoeff = std::exp (-1.0f / (0.002f * fs));
    releaseCoeff = std::exp (-1.0f / (std::max (params[envSpeed] * 600.0f + 30.0f, 0.05f) * 0.001f * fs));

    double startPhase = 0.0, increment = 0.0;
    advanceLfo (lfoPhase, ctx, isOn (params[lfoSync]), params[lfoRate], startPhase, increment);

    const float maxCutoff = 0.45f * fs;
    const int numSamples = ctx.numSamples;

    // The follower runs one piece ahead of the filter: each piece's cutoff uses the envelope at its end.
    Follower follower { envelope, attackCoeff, releaseCoeff };
    follower.run (left, right, 0, std::min (pieceLength, numSamples));

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const int end = std::min (start + pieceLength, numSamples);

        const double phi = startPhase + start * increment;
        float lfo;
        if (shape == randomShape)
        {
            if (std::floor (phi) != std::floor (lastLfoPhase))
                randomTarget = randomState.nextBipolar();
            randomValue += (randomTarget - randomValue) * 0.25f;
            lfo = randomValue;
        }
        else
        {
            lfo = dsp::lfoShape (phi, shape);
        }
        lastLfoPhase = phi;

        const float octaves = std::clamp (4.0f * follower.value, 0.0f, 1.0f) * params[envAmount] * 5.0f
                              + lfo * params[lfoDepth] * 3.5f;
        const float fc = std::clamp (params[cutoffHz] * std::exp2 (octaves), 20.0f, 20000.0f);
        const float heldFc = fc < 10.0f ? 10.0f : std::min (fc, maxCutoff);
        const float g = std::tan (heldFc * pi / fs);

        // Both channels, and in 12 dB mode both stages, share the same coefficients.
        setStage (stages[0], g, resonanceQ);
        if (steep)
            setStage (stages[2], g, secondQ);
        else
            copyCoefficients (stages[0], stages[2]);
        copyCoefficients (stages[0], stages[1]);
        copyCoefficients (stages[2], stages[3]);

        runPieceOf (stages, left, right, start, end, std::min (end + pieceLength, numSamples), follower, piece);
    }
    envelope = follower.value;

    updateLevel (left, right, ctx.numSamples);
}
} // namespace veltra::dsp
