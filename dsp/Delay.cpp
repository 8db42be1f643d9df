#include "Delay.h"

#include "CubicPair.h"
#include "FastMath.h"
#include "TubeCurve.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
enum Routing { mono = 0, stereo = 1, pingPong = 2 };

// The sines of the modulation LFO are worked out this many samples at a time.
constexpr int chunkLength = 64;
static_assert (chunkLength <= maxTapRun, "a chunk's reads are one run of readCubicRun");

// The repeats' soft clip, tubeCurve (drive y) / drive, for a float or lanes of floats.
template <typename V>
inline V saturated (V y, float drive) noexcept
{
    const V k = splat<V> (drive);
    return tubeCurve (k * y) / k;
}

// The saturated repeats times the feedback, over an array in place.
void saturateRun (float* y, int n, float drive, float fb) noexcept
{
    mapInPlace (y, n, [drive, fb] (auto v) noexcept { return saturated (v, drive) * splat<decltype (v)> (fb); });
}

// The smallest of n > 0 values, none of them NaN.
float smallest (const float* x, int n) noexcept
{
    float least = x[0];
    int m = 0;
    if (n >= 4)
    {
        __m128 v = _mm_loadu_ps (x);
        for (m = 4; m + 4 <= n; m += 4)
            v = _mm_min_ps (v, _mm_loadu_ps (x + m));
        v = _mm_min_ps (v, _mm_movehl_ps (v, v));
        v = _mm_min_ss (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        least = _mm_cvtss_f32 (v);
    }
    for (; m < n; ++m)
        least = std::min (least, x[m]);
    return least;
}

// The ducking follower, its envelope and gain held in both lanes of a pair: the envelope follows the input's
// magnitude, with the attack when it rises and the release when it falls, and the gain glides towards
// 1 - 0.7 min (5 envelope, 1). Both of the envelope's steps are worked out and one kept, and the clamp is a
// min and a max, so that no branch waits on the signal.
struct DuckFollower
{
    FloatPair attack, release, attackIn, releaseIn;

    DuckFollower (float attackCoefficient, float releaseCoefficient) noexcept
        : attack (FloatPair::both (attackCoefficient)), release (FloatPair::both (releaseCoefficient)),
          attackIn (FloatPair::both (1.0f - attackCoefficient)), releaseIn (FloatPair::both (1.0f - releaseCoefficient))
    {
    }

    void step (float magnitude, FloatPair& envelope, FloatPair& gain) const noexcept
    {
        const FloatPair e = FloatPair::both (magnitude);
        envelope = selectGreater (e, envelope, attackIn * e + attack * envelope, releaseIn * e + release * envelope);
        const FloatPair level = clamp (FloatPair::both (5.0f) * envelope, FloatPair::both (0.0f), FloatPair::both (1.0f));
        const FloatPair target = FloatPair::both (1.0f) - level * FloatPair::both (0.7f);
        gain = gain + (target - gain) * FloatPair::both (0.002f);
    }
};

// The repeats' low cut and tone filters of both sides over a run, side by side in a pair (left, right).
struct RepeatFilters
{
    FloatPair lowCut, tone, lowCutCoefficient, toneCoefficient;

    RepeatFilters (const OnePole (&lowCuts)[2], const OnePole (&tones)[2]) noexcept
        : lowCut (FloatPair::of (lowCuts[0].state, lowCuts[1].state)),
          tone (FloatPair::of (tones[0].state, tones[1].state)),
          lowCutCoefficient (FloatPair::both (lowCuts[0].coefficient)),
          toneCoefficient (FloatPair::both (tones[0].coefficient))
    {
    }

    // The taps through the low cut (taps - its state) and then the tone low-pass.
    FloatPair step (FloatPair taps) noexcept
    {
        lowCut = lowCut + (taps - lowCut) * lowCutCoefficient;
        tone = tone + ((taps - lowCut) - tone) * toneCoefficient;
        return tone;
    }

    void storeInto (OnePole (&lowCuts)[2], OnePole (&tones)[2]) const noexcept
    {
        lowCuts[0].state = lowCut.first();
        lowCuts[1].state = lowCut.second();
        tones[0].state = tone.first();
        tones[1].state = tone.second();
    }
};
} // namespace

// What one call works with, fixed for the call.
struct Delay::RunSettings
{
    FloatPair targets;
    float drive, fb, depth, wet, dry, inputGain, width, panLeft, panRight;
    double increment;
    bool saturating, ducking;

    // One step of both sides' times towards their targets.
    FloatPair glide (FloatPair delays) const noexcept
    {
        return delays + (targets - delays) * FloatPair::both (0.0006f);
    }

    // The writes of one sample into both lines at `slot`: the voice, times the input gain, and the repeats.
    template <int routing>
    void writeInputs (float* leftBuf, float* rightBuf, int slot, float xL, float xR, float repeatLeft,
                      float repeatRight) const noexcept
    {
        const float monoIn = (xL + xR) * 0.5f;
        if constexpr (routing == mono)
        {
            leftBuf[slot] = monoIn * inputGain + repeatLeft;
            rightBuf[slot] = monoIn * inputGain + repeatRight;
        }
        else if constexpr (routing == stereo)
        {
            leftBuf[slot] = xL * inputGain + repeatLeft;
            rightBuf[slot] = xR * inputGain + repeatRight;
        }
        else
        {
            // The voice enters on the left; each repeat crosses to the other side.
            leftBuf[slot] = monoIn * inputGain + repeatRight;
            rightBuf[slot] = repeatLeft;
        }
    }

    // One output sample of both channels, in place of the dry input: the taps as mid and side (the side
    // scaled by the width; mono takes the left tap for both), panned, ducked, wet, plus the dry input.
    template <int routing>
    void mixOutput (float tapLeft, float tapRight, float duckGain, float& left, float& right) const noexcept
    {
        const float a = tapLeft;
        const float b = routing == mono ? a : tapRight;
        const float mid = (a + b) * 0.5f;
        const float side = (a - b) * 0.5f * width;
        left = (mid + side) * panLeft * wet * duckGain + left * dry;
        right = (mid - side) * panRight * wet * duckGain + right * dry;
    }
};

void Delay::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    const float fs = (float) sampleRate;
    for (auto& line : lines)
        line.allocate ((int) (4.2 * sampleRate));
    duckAttack = std::exp (-1.0f / (4.0f * 0.001f * fs));
    duckRelease = std::exp (-1.0f / (260.0f * 0.001f * fs));
    reset();
}

void Delay::reset()
{
    for (int side = 0; side < 2; ++side)
    {
        lines[side].clear();
        toneFilters[side].reset();
        lowCutFilters[side].reset();
        reversePhases[side] = 0.0f;
        delaySamples[side] = 0.0f;
    }
    duckEnvelope = 0.0f;
    duckGain = 1.0f;
}

// Two grains half a grain apart, each read moving back one sample per sample under a half-sine window.
float Delay::reverseTap (int side) noexcept
{
    float& phase = reversePhases[side];
    phase += 1.0f;
    const float r = std::max (delaySamples[side], 64.0f);
    if (phase >= r)
        phase -= r;
    const float f = phase / r;
    const float g = std::fmod (f + 0.5f, 1.0f);
    const DelayLine& line = lines[side];
    return line.readCubic (2.0f * f * r + 2.0f) * std::sin (pi * f)
         + line.readCubic (2.0f * g * r + 2.0f) * std::sin (pi * g);
}

// The block's samples in reverse, sample by sample, both sides side by side in pairs (left, right).
template <int routing, bool frozen>
void Delay::runReverse (float* left, float* right, int numSamples, const RunSettings& r) noexcept
{
    float* const leftBuf = lines[0].buffer.data();
    float* const rightBuf = lines[1].buffer.data();
    const int mask = lines[0].mask;
    int writeIndex = lines[0].writeIndex;

    FloatPair glided = FloatPair::of (delaySamples[0], delaySamples[1]);
    RepeatFilters filters (lowCutFilters, toneFilters);
    const DuckFollower follower (duckAttack, duckRelease);

    for (int i = 0; i < numSamples; ++i)
    {
        // Both taps are read before this sample is written.
        glided = r.glide (glided);
        advanceCycle (modPhase, r.increment);   // the LFO runs on unheard
        delaySamples[0] = glided.first();
        delaySamples[1] = glided.second();
        lines[0].writeIndex = lines[1].writeIndex = writeIndex;
        const float tapLeft = reverseTap (0);
        const FloatPair taps = FloatPair::of (tapLeft, reverseTap (1));

        FloatPair repeats = taps;
        if constexpr (! frozen)
        {
            repeats = filters.step (taps);
            if (r.saturating)
                repeats = saturated (repeats, r.drive);
        }
        repeats = repeats * FloatPair::both (r.fb);
        r.writeInputs<routing> (leftBuf, rightBuf, writeIndex, left[i], right[i], repeats.first(), repeats.second());
        writeIndex = (writeIndex + 1) & mask;

        if (r.ducking)
        {
            FloatPair envelope = FloatPair::both (duckEnvelope), gain = FloatPair::both (duckGain);
            follower.step (std::abs ((left[i] + right[i]) * 0.5f), envelope, gain);
            duckEnvelope = envelope.first();
            duckGain = gain.first();
        }
        else
        {
            duckGain = 1.0f;
        }
        r.mixOutput<routing> (taps.first(), taps.second(), duckGain, left[i], right[i]);
    }

    lines[0].writeIndex = lines[1].writeIndex = writeIndex;
    delaySamples[0] = glided.first();
    delaySamples[1] = glided.second();
    if constexpr (! frozen)
        filters.storeInto (lowCutFilters, toneFilters);
}

// The block in chunks. The glide and the modulation give every sample's read position first; then,
// within a chunk, all reads come before all writes wherever no read reaches a sample of the chunk
// itself, so that reads, saturation and output run over arrays. Every value is computed as the
// sample-by-sample order computes it.
template <int routing, bool frozen>
void Delay::run (float* left, float* right, int numSamples, const RunSettings& r) noexcept
{
    const int mask = lines[0].mask;
    const float maxDelay = (float) (mask - 4);
    FloatPair glided = FloatPair::of (delaySamples[0], delaySamples[1]);

    float delaysLeft[chunkLength], delaysRight[chunkLength], swings[chunkLength];
    for (int chunk = 0; chunk < numSamples; chunk += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - chunk);

        // The LFO's phases one after the other, then their sines side by side.
        for (int n = 0; n < length; ++n)
        {
            swings[n] = twoPi * (float) modPhase;
            advanceCycle (modPhase, r.increment);
        }
        const float depth = r.depth;
        for (int n = 0; n < length; ++n)
            swings[n] = sinNear (swings[n]) * depth;

        // The glide step by step until it stands still: once a step leaves both times as they are, so
        // does every later step.
        int n = 0;
        for (; n < length; ++n)
        {
            const FloatPair next = r.glide (glided);
            if (next.first() == glided.first() && next.second() == glided.second())
                break;
            glided = next;
            delaysLeft[n] = glided.first();
            delaysRight[n] = glided.second();
        }
        const float heldLeft = glided.first(), heldRight = glided.second();
        for (; n < length; ++n)
        {
            delaysLeft[n] = heldLeft;
            delaysRight[n] = heldRight;
        }

        for (int m = 0; m < length; ++m)
        {
            delaysLeft[m] = (delaysLeft[m] + swings[m]) + 2.0f;
            delaysRight[m] = (delaysRight[m] - swings[m]) + 2.0f;
        }
        const float nearest = std::min (maxDelay, std::min (smallest (delaysLeft, length), smallest (delaysRight, length)));

        // The whole part of the shortest clamped read: a piece of up to that many samples reads only
        // samples written before it.
        const int reach = (int) (nearest < 1.0f ? 1.0f : nearest);
        for (int start = 0; start < length; start += reach)
        {
            const int pieceLength = std::min (reach, length - start);
            runPiece<routing, frozen> (left + chunk + start, right + chunk + start, pieceLength,
                                       delaysLeft + start, delaysRight + start, r);
        }
    }

    delaySamples[0] = glided.first();
    delaySamples[1] = glided.second();
}

// Samples that read only what was written before them: reads, repeats, writes, ducking and output,
// each over the whole piece.
template <int routing, bool frozen>
void Delay::runPiece (float* left, float* right, int length, const float* delaysLeft, const float* delaysRight,
                      const RunSettings& settings) noexcept
{
    const RunSettings r = settings;   // a local copy, which the stores to the samples and lines cannot alias
    float* const leftBuf = lines[0].buffer.data();
    float* const rightBuf = lines[1].buffer.data();
    const int mask = lines[0].mask;
    const int writeIndex = lines[0].writeIndex;

    float tapsLeft[chunkLength], tapsRight[chunkLength];
    readCubicRun (leftBuf, mask, writeIndex, delaysLeft, tapsLeft, length);
    readCubicRun (rightBuf, mask, writeIndex, delaysRight, tapsRight, length);

    // The two recursions, the repeats' filters and the ducking follower, side by side in one loop.
    float repeatsLeft[chunkLength], repeatsRight[chunkLength], duckGains[chunkLength];
    RepeatFilters filters (lowCutFilters, toneFilters);
    const bool ducking = r.ducking;
    FloatPair envelope = FloatPair::both (duckEnvelope), gain = FloatPair::both (duckGain);
    const DuckFollower follower (duckAttack, duckRelease);
    for (int n = 0; n < length; ++n)
    {
        if constexpr (! frozen)
        {
            const FloatPair filtered = filters.step (FloatPair::of (tapsLeft[n], tapsRight[n]));
            repeatsLeft[n] = filtered.first();
            repeatsRight[n] = filtered.second();
        }
        if (ducking)
            follower.step (std::abs ((left[n] + right[n]) * 0.5f), envelope, gain);
        else
            gain = FloatPair::both (1.0f);
        duckGains[n] = gain.first();
    }
    duckEnvelope = envelope.first();
    duckGain = gain.first();

    const float fb = r.fb;
    if constexpr (frozen)
    {
        for (int n = 0; n < length; ++n)
        {
            repeatsLeft[n] = tapsLeft[n] * fb;
            repeatsRight[n] = tapsRight[n] * fb;
        }
    }
    else
    {
        filters.storeInto (lowCutFilters, toneFilters);
        if (r.saturating)
        {
            saturateRun (repeatsLeft, length, r.drive, fb);
            saturateRun (repeatsRight, length, r.drive, fb);
        }
        else
        {
            for (int n = 0; n < length; ++n)
            {
                repeatsLeft[n] *= fb;
                repeatsRight[n] *= fb;
            }
        }
    }

    for (int n = 0; n < length; ++n)
        r.writeInputs<routing> (leftBuf, rightBuf, (writeIndex + n) & mask, left[n], right[n], repeatsLeft[n],
                                repeatsRight[n]);
    lines[0].writeIndex = lines[1].writeIndex = (writeIndex + length) & mask;

    for (int n = 0; n < length; ++n)
        r.mixOutput<routing> (tapsLeft[n], tapsRight[n], duckGains[n], left[n], right[n]);
}

void Delay::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;
    const int routing = roundChoice (params[mode]);
    const bool frozen = isOn (params[freeze]);
    const bool reversed = isOn (params[reverse]);

    const double seconds = isOn (params[sync])
                               ? noteLengthBeats (roundChoice (params[note])) * 60.0 / std::max (ctx.bpm, 30.0)
                               : (double) params[timeMs] * 0.001;
    const double timeLeft = std::clamp (seconds, 0.001, 2.0);
    const double timeRight = std::clamp (timeLeft * (double) params[ratio], 0.001, 3.0);

    RunSettings r;
    const float fb = frozen ? 1.0f : std::min (params[feedback], 0.98f);
    r.fb = fb;
    r.drive = params[color] * 2.2f + 1.0f + (isOn (params[saturate]) ? 0.9f : 0.0f);
    r.saturating = params[color] > 0.01f || isOn (params[saturate]);
    r.ducking = isOn (params[duck]);

    const float toneCoefficient = OnePole::coefficientForHeld (params[toneHz], fs);
    const float lowCutCoefficient = OnePole::coefficientForHeld (params[lowCutHz], fs);
    for (int side = 0; side < 2; ++side)
    {
        toneFilters[side].coefficient = toneCoefficient;
        lowCutFilters[side].coefficient = lowCutCoefficient;
    }

    const float targets[2] = { fs * (float) timeLeft, fs * (float) (routing == mono ? timeLeft : timeRight) };
    for (int side = 0; side < 2; ++side)
        if (delaySamples[side] <= 0.0f)
            delaySamples[side] = targets[side];
    r.targets = FloatPair::of (targets[0], targets[1]);

    const int numSamples = ctx.numSamples;
    if (numSamples > 0)
    {
        r.depth = params[modDepth] * 0.0025f * fs;
        r.wet = std::min (2.0f * params[mix], 1.0f);
        r.dry = std::min (2.0f * (1.0f - params[mix]), 1.0f);
        const float panValue = params[pan];
        r.panLeft = panValue > 0.0f ? 1.0f - panValue : 1.0f;
        r.panRight = panValue < 0.0f ? 1.0f + panValue : 1.0f;
        r.increment = (double) (params[modRateHz] / fs);
        r.inputGain = frozen ? 0.0f : 1.0f;
        r.width = params[width];

        using Runner = void (Delay::*) (float*, float*, int, const RunSettings&) noexcept;
        static constexpr Runner runners[3][2][2] = {
            { { &Delay::run<mono, false>, &Delay::run<mono, true> },
              { &Delay::runReverse<mono, false>, &Delay::runReverse<mono, true> } },
            { { &Delay::run<stereo, false>, &Delay::run<stereo, true> },
              { &Delay::runReverse<stereo, false>, &Delay::runReverse<stereo, true> } },
            { { &Delay::run<pingPong, false>, &Delay::run<pingPong, true> },
              { &Delay::runReverse<pingPong, false>, &Delay::runReverse<pingPong, true> } },
        };
        const int row = routing == mono ? 0 : (routing == stereo ? 1 : 2);
        (this->*runners[row][reversed ? 1 : 0][frozen ? 1 : 0]) (left, right, numSamples, r);
    }

    updateLevel (left, right, numSamples);
}
} // namespace veltra::dsp
