#include "Nova.h"

#include "CubicPair.h"
#include "CubicTap.h"
#include "FastMath.h"
#include "FloatPair.h"
#include "TubeCurve.h"

#include <algorithm>
#include <cmath>

namespace veltra::dsp
{
namespace
{
constexpr float intervalSemitones[5] = { 5.0f, 7.0f, 12.0f, 24.0f, -12.0f };

// Diffuser times in seconds: [channel][stage].
constexpr float diffuserSeconds[2][2] = { { 0.0151f, 0.0059f }, { 0.0173f, 0.0067f } };
constexpr float loopSeconds[2] = { 0.113f, 0.131f };

// Right-channel grain lengths differ so that a mono voice gives a stereo tail.
constexpr float inputGrainScale[2] = { 1.0f, 1.07f };
constexpr float loopGrainScale[2] = { 1.0f, 0.93f };

// q = (p + 0.5) mod 1 for p in 0..1, by one exact subtraction: the phase of the tap half a grain on.
inline float halfGrainOn (float p) noexcept
{
    const float q = p + 0.5f;
    return q >= 1.0f ? q - 1.0f : q;
}

inline FloatQuad halfGrainOn (FloatQuad p) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f), q = _mm_add_ps (p.v, _mm_set1_ps (0.5f));
    return { _mm_sub_ps (q, _mm_and_ps (_mm_cmpge_ps (q, one), one)) };
}

// The two taps' read delays and windows at grain phases p = phase / length in 0..1, for a float or four
// lanes: the window of the tap at q, sin(pi q), is |cos(pi p)|, and with u = p - 0.5 in -0.5..0.5,
// sin(pi p) = cos(pi u) and |cos(pi p)| = |sin(pi u)|.
template <typename V>
inline void windowsWithinGrain (V p, V offset, V length, V& delayQ, V& delayP, V& windowQ, V& windowP) noexcept
{
    using std::abs;
    const V half = splat<V> (0.5f), three = splat<V> (3.0f);
    const V q = halfGrainOn (p);
    const V u = p - half;
    windowP = poly::cosPiCore (u);
    windowQ = abs (poly::sinPiCore (u));
    delayQ = q * length + three + offset;
    delayP = p * length + three + offset;
}

// The same at any phase. p lies in 0..1 except for a while after the grain length has shrunk, when one
// wrap per sample has not yet brought the phase below the new length.
void grainWindowAt (float phase, float offset, float length, float& delayQ, float& delayP, float& windowQ,
                    float& windowP) noexcept
{
    const float p = phase / length;
    if (p <= 1.0f)
    {
        windowsWithinGrain (p, offset, length, delayQ, delayP, windowQ, windowP);
        return;
    }
    const float q = p + 0.5f - std::floor (p + 0.5f);
    windowP = poly::sinPi (p);
    windowQ = std::abs (poly::sinPi (p + 0.5f));
    delayQ = q * length + 3.0f + offset;
    delayP = p * length + 3.0f + offset;
}
} // namespace

void Nova::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;

    const int shifterCapacity = (int) (0.5 * sampleRate);
    for (auto* shifters : { &loopShifters, &inputShifters })
        for (auto& s : *shifters)
            s.line.allocate (shifterCapacity);

    for (auto& line : loopDelays)
        line.allocate ((int) (0.4 * sampleRate));

    for (auto& row : diffusers)
        for (auto& ap : row)
            ap.line.allocate ((int) (0.06 * sampleRate));

    reset();
}

void Nova::reset()
{
    for (auto* shifters : { &loopShifters, &inputShifters })
        for (auto& s : *shifters)
        {
            s.line.clear();
            s.phase = 0.0f;
            s.offset = 0.0f;
        }

    for (auto& line : loopDelays)
        line.clear();

    for (auto& row : diffusers)
        for (auto& ap : row)
            ap.line.clear();

    for (auto& f : toneFilters)
        f.reset();
    for (auto& f : lowCutFilters)
        f.reset();

    loopOut[0] = loopOut[1] = 0.0f;
}

void Nova::process (float* left, float* right, const BlockContext& ctx)
{
    const float fs = (float) sampleRate;

    const int intervalIndex = std::clamp (roundChoice (params[interval]), 0, 4);
    const float wetDry = params[mix];
    const float diff = params[diffusion];

    RunSettings r;
    r.fb = params[feedback];
    r.randomAmount = params[randomness];
    r.shiftInLoopOnly = isOn (params[tailOnly]);
    r.frozen = isOn (params[freeze]);
    r.ratio = std::pow (2.0f, intervalSemitones[intervalIndex] / 12.0f);

    const float toneCoeff = OnePole::coefficientForHeld (params[toneHz], fs);
    const float lowCoeff = OnePole::coefficientForHeld (params[lowCutHz], fs);
    for (int c = 0; c < 2; ++c)
    {
        toneFilters[(size_t) c].coefficient = toneCoeff;
        lowCutFilters[(size_t) c].coefficient = lowCoeff;
    }

    const float diffuserGain = 0.35f * diff + 0.35f;
    for (auto& row : diffusers)
        for (auto& ap : row)
            ap.gain = diffuserGain;

    const float loopScale = 0.6f * diff + 0.7f;
    float loopTime[2], diffuserDelay[2][2];
    for (int c = 0; c < 2; ++c)
    {
        loopTime[c] = loopSeconds[c] * fs * loopScale;
        for (int stage = 0; stage < 2; ++stage)
            diffuserDelay[c][stage] = std::max (1.0f, fs * diffuserSeconds[c][stage]);
    }

    // The phase is divided by the length, and one wrap per sample must cover a step of up to 3 samples.
    r.grainLength = std::max (params[grainMs] * 0.001f * fs, 4.0f);
    r.wetGain = std::min (2.0f * wetDry, 1.0f);
    r.dryGain = std::min (2.0f * (1.0f - wetDry), 1.0f);
    r.widthGain = params[width] * 1.4f + 0.3f;

    // The diffuser and loop delays hold still over the block, so their read weights are set once.
    for (int c = 0; c < 2; ++c)
    {
        for (int stage = 0; stage < 2; ++stage)
            r.diffuserTaps[c][stage].set (diffusers[(size_t) c][(size_t) stage].line, diffuserDelay[c][stage]);
        r.loopTaps[c].set (loopDelays[(size_t) c], loopTime[c]);
    }

    // Runs of samples no longer than the shorter loop delay's whole part, so that every loop read of a
    // run but the last looks only at samples written before the run (at any sample rate: the part is 1 at
    // least).
    const int runLimit = std::min ({ maxTapRun, r.loopTaps[0].whole, r.loopTaps[1].whole });
    for (int start = 0; start < ctx.numSamples; start += runLimit)
        processRun (left + start, right + start, std::min (runLimit, ctx.numSamples - start), r);

    updateLevel (left, right, ctx.numSamples);
}

// Up to maxTapRun samples: the loop reads that come before the run's writes, the shifters sample by sample
// (their random draws in the order of the single steps), then the filters, diffusers, clip and loop write
// of each channel and the output.
void Nova::processRun (float* left, float* right, int n, const RunSettings& r) noexcept
{
    // loopSeq[c][m] is the loop's read before the run's write m (for m = 0 the last one, loopOut) and, for
    // m = n, after the last write: the loop shifter takes loopSeq[c][m] at sample m, the wet output is
    // loopSeq[c][m + 1].
    float loopSeq[2][maxTapRun + 1];
    for (int c = 0; c < 2; ++c)
    {
        const auto& loop = loopDelays[(size_t) c];
        loopSeq[c][0] = loopOut[c];
        tapRun (r.loopTaps[c], loop.buffer.data(), loop.mask, loop.writeIndex + 1, loopSeq[c] + 1, n - 1);
    }

    float x[2][maxTapRun], shifted[2][maxTapRun];
    shiftRun (left, right, n, r, loopSeq, x, shifted);

    float y[2][maxTapRun];
    loopFilterRun (n, r, loopSeq, x, shifted, y);

    for (int c = 0; c < 2; ++c)
    {
        allPassRun (diffusers[(size_t) c][0], r.diffuserTaps[c][0], y[c], n);
        allPassRun (diffusers[(size_t) c][1], r.diffuserTaps[c][1], y[c], n);
        for (int m = 0; m < n; ++m)
            y[c][m] = tubeCurve (y[c][m]);
        auto& loop = loopDelays[(size_t) c];
        writeRun (loop, y[c], n);
        loopSeq[c][n] = loopOut[c] = r.loopTaps[c].read (loop);
    }

    for (int m = 0; m < n; ++m)
    {
        const float w0 = loopSeq[0][m + 1], w1 = loopSeq[1][m + 1];
        const float mid = (w0 + w1) * 0.5f;
        const float side = (w0 - w1) * 0.5f * r.widthGain;
        const float dl = left[m], dr = right[m];
        left[m] = (mid + side) * r.wetGain + dl * r.dryGain;
        right[m] = (mid - side) * r.wetGain + dr * r.dryGain;
    }
}

// The run through the shifters: x, the input shifters' output (or the input itself when only the loop
// shifts; silence when frozen), and shifted, the loop shifters' output from the loop's reads.
void Nova::shiftRun (const float* left, const float* right, int n, const RunSettings& r,
                                  const float (&loopSeq)[2][maxTapRun + 1], float (&x)[2][maxTapRun],
                                  float (&shifted)[2][maxTapRun]) noexcept
{
    float inputs[2][maxTapRun];
    for (int m = 0; m < n; ++m)
    {
        inputs[0][m] = r.frozen ? 0.0f : left[m];
        inputs[1][m] = r.frozen ? 0.0f : right[m];
    }

    // The shifters' phases and random offsets, in the order of the single steps.
    GrainReads inputReads[2], loopReads[2];
    for (int m = 0; m < n; ++m)
        for (int c = 0; c < 2; ++c)
        {
            if (! r.shiftInLoopOnly)
                grainPlan (inputShifters[(size_t) c], inputReads[c], m, r.grainLength * inputGrainScale[c], r.ratio,
                           r.randomAmount);
            grainPlan (loopShifters[(size_t) c], loopReads[c], m, r.grainLength * loopGrainScale[c], r.ratio,
                       r.randomAmount);
        }

    for (int c = 0; c < 2; ++c)
    {
        if (! r.shiftInLoopOnly)
            grainWindows (inputReads[c], r.grainLength * inputGrainScale[c], n);
        grainWindows (loopReads[c], r.grainLength * loopGrainScale[c], n);
        if (r.shiftInLoopOnly)
            std::copy (inputs[c], inputs[c] + n, x[c]);
        else
            grainRun (inputShifters[(size_t) c].line, inputReads[c], inputs[c], x[c], n);
        // Runs while frozen too, so its line stays current for the thaw.
        grainRun (loopShifters[(size_t) c].line, loopReads[c], loopSeq[c], shifted[c], n);
    }
}

// The loop's input y: frozen, the loop's contents again, a little lower; otherwise the shifted tail times
// the feedback plus the input, through the low-cut and tone filters of both channels side by side (each
// lane the single filter's steps).
void Nova::loopFilterRun (int n, const RunSettings& r, const float (&loopSeq)[2][maxTapRun + 1],
                                       const float (&x)[2][maxTapRun], const float (&shifted)[2][maxTapRun],
                                       float (&y)[2][maxTapRun]) noexcept
{
    if (r.frozen)
    {
        for (int c = 0; c < 2; ++c)
            for (int m = 0; m < n; ++m)
                y[c][m] = loopSeq[c][m] * 0.999f;
        return;
    }

    const FloatPair fbGain = FloatPair::both (r.fb), inputGain = FloatPair::both (0.7f);
    const FloatPair lowCoeff = FloatPair::of (lowCutFilters[0].coefficient, lowCutFilters[1].coefficient);
    const FloatPair toneCoeff = FloatPair::of (toneFilters[0].coefficient, toneFilters[1].coefficient);
    FloatPair low = FloatPair::of (lowCutFilters[0].state, lowCutFilters[1].state);
    FloatPair tone = FloatPair::of (toneFilters[0].state, toneFilters[1].state);
    for (int m = 0; m < n; ++m)
    {
        const FloatPair v = FloatPair::of (shifted[0][m], shifted[1][m]) * fbGain
                            + FloatPair::of (x[0][m], x[1][m]) * inputGain;
        low = low + (v - low) * lowCoeff;
        const FloatPair h = v - low;
        tone = tone + (h - tone) * toneCoeff;
        y[0][m] = tone.first();
        y[1][m] = tone.second();
    }
    lowCutFilters[0].state = low.first();
    lowCutFilters[1].state = low.second();
    toneFilters[0].state = tone.first();
    toneFilters[1].state = tone.second();
}

// The phase one sample on; a wrap starts a grain at a new random offset.
forcedinline void Nova::advanceGrain (GrainShifter& sh, float length, float ratio, float randomAmount) noexcept
{
    const auto drawOffset = [&]
    {
        const float u = (randomState.nextBipolar() + 1.0f) * 0.5f;
        sh.offset = u * randomAmount * length * 0.35f;
    };

    sh.phase += 1.0f - ratio;
    if (sh.phase < 0.0f)
    {
        sh.phase += length;
        drawOffset();
    }
    if (sh.phase >= length)
    {
        sh.phase -= length;
        drawOffset();
    }
}

// A grain step's phase and random draw, kept for grainWindows.
forcedinline void Nova::grainPlan (GrainShifter& sh, GrainReads& reads, int m, float length, float ratio,
                                   float randomAmount) noexcept
{
    advanceGrain (sh, length, ratio, randomAmount);
    reads.phase[m] = sh.phase;
    reads.offset[m] = sh.offset;
}


// The windows and read delays of a run from its phases and offsets: four samples at once (each lane the
// same IEEE steps as grainWindowAt) where all four phases lie within the grain.
void Nova::grainWindows (GrainReads& reads, float length, int n) noexcept
{
    const FloatQuad len = splat<FloatQuad> (length);
    int m = 0;
    for (; m + 4 <= n; m += 4)
    {
        const FloatQuad p = FloatQuad::load (reads.phase + m) / len;
        if (_mm_movemask_ps (_mm_cmple_ps (p.v, _mm_set1_ps (1.0f))) != 0xF)
        {
            for (int k = m; k < m + 4; ++k)
                grainWindowAt (reads.phase[k], reads.offset[k], length, reads.delayQ[k], reads.delayP[k],
                               reads.windowQ[k], reads.windowP[k]);
            continue;
        }
        FloatQuad delayQ, delayP, windowQ, windowP;
        windowsWithinGrain (p, FloatQuad::load (reads.offset + m), len, delayQ, delayP, windowQ, windowP);
        windowP.store (reads.windowP + m);
        windowQ.store (reads.windowQ + m);
        delayQ.store (reads.delayQ + m);
        delayP.store (reads.delayP + m);
    }
    for (; m < n; ++m)
        grainWindowAt (reads.phase[m], reads.offset[m], length, reads.delayQ[m], reads.delayP[m], reads.windowQ[m],
                       reads.windowP[m]);
}

// Writes in[0..n) and gives out[m] = the two windowed reads of the grain step after write m. The
// grain delays stay below 1.35 grain lengths plus 3 (at most 0.29 s), far inside the 0.5 s line less a
// run, so writing the run first overwrites no sample a read of the run still needs.
void Nova::grainRun (DelayLine& line, const GrainReads& reads, const float* in, float* out, int n) noexcept
{
    const int first = line.writeIndex;
    writeRun (line, in, n);
    float tapQ[maxTapRun], tapP[maxTapRun];
    readCubicRun (line.buffer.data(), line.mask, first + 1, reads.delayQ, tapQ, n);
    readCubicRun (line.buffer.data(), line.mask, first + 1, reads.delayP, tapP, n);
    for (int m = 0; m < n; ++m)
        out[m] = tapQ[m] * reads.windowQ[m] + tapP[m] * reads.windowP[m];
}
} // namespace veltra::dsp
