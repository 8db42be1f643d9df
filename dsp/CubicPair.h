#pragma once

#include "CubicTap.h"
#include "DspRoutines.h"
#include "FloatPair.h"

#include <algorithm>

namespace veltra::dsp
{
// The cubic read of two lines of the same size and write index at once, the first line at the pair's
// first delay and the second at its second: DelayLine::readCubic's clamp (to 1 .. maxDelay, which is
// mask - 4) and CubicWeights' steps, lane by lane, so each lane is the sample readCubic gives.
inline FloatPair readCubicPair (const float* firstBuf, const float* secondBuf, int mask, int writeIndex,
                                FloatPair delays, FloatPair maxDelay) noexcept
{
    const FloatPair d = clamp (delays, FloatPair::both (1.0f), maxDelay);
    const int i0 = (int) d.first(), i1 = (int) d.second();
    const FloatPair t = d - FloatPair::of ((float) i0, (float) i1);
    const int b0 = writeIndex - i0, b1 = writeIndex - i1;
    const FloatPair y0 = FloatPair::of (firstBuf[b0 & mask], secondBuf[b1 & mask]);
    const FloatPair y1 = FloatPair::of (firstBuf[(b0 - 1) & mask], secondBuf[(b1 - 1) & mask]);
    const FloatPair y2 = FloatPair::of (firstBuf[(b0 - 2) & mask], secondBuf[(b1 - 2) & mask]);
    const FloatPair y3 = FloatPair::of (firstBuf[(b0 - 3) & mask], secondBuf[(b1 - 3) & mask]);
    FloatPair v0, v1, v2, v3;
    CubicWeights::weightsAt (t, v0, v1, v2, v3);
    return CubicWeights::weighted (v0, v1, v2, v3, y0, y1, y2, y3);
}

// A run of cubic reads, each at its own delay: out[m] is the read at delays[m] with the line's write index
// at writeIndex + m (so line.readCubicAhead (delays[m], m) when writeIndex is the line's), for m in [0, n),
// n <= maxTapRun. A run that reads before it writes must keep every clamped delay's whole part at least n,
// so that no read reaches a sample of the run itself. The weights of every read come first, side by side
// (as wide as the build's vectors), then the loads and sums, four reads at a time.
forcedinline void readCubicRun (const float* buf, int mask, int writeIndex, const float* delays, float* out,
                                int n) noexcept
{
    alignas (16) int whole[maxTapRun];
    alignas (16) float w0[maxTapRun], w1[maxTapRun], w2[maxTapRun], w3[maxTapRun];
    for (int m = 0; m < n; ++m)
    {
        const float d = CubicWeights::clampedDelay (delays[m], mask);
        whole[m] = (int) d;
        CubicWeights::weightsAt (d - (float) whole[m], w0[m], w1[m], w2[m], w3[m]);
    }

    const __m128i masks = _mm_set1_epi32 (mask), steps = _mm_setr_epi32 (0, 1, 2, 3), three = _mm_set1_epi32 (3);
    int m = 0;
    for (; m + 4 <= n; m += 4)
    {
        const __m128i wholes = _mm_load_si128 ((const __m128i*) (whole + m));
        const __m128i b = _mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (writeIndex + m), steps), wholes);
        const __m128i newest = _mm_and_si128 (b, masks);
        FloatQuad y0, y1, y2, y3;
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (wholes, _mm_shuffle_epi32 (wholes, 0))) == 0xFFFF
            && _mm_movemask_epi8 (_mm_cmplt_epi32 (newest, three)) == 0)
        {
            // A delay that moves slowly keeps its whole part, and then the four reads step through the ring
            // one sample at a time: unless they wrap, their samples are seven in a row, four loads.
            const float* const p = buf + _mm_cvtsi128_si32 (newest) - 3;
            y3.v = _mm_loadu_ps (p);
            y2.v = _mm_loadu_ps (p + 1);
            y1.v = _mm_loadu_ps (p + 2);
            y0.v = _mm_loadu_ps (p + 3);
        }
        else if (_mm_movemask_epi8 (_mm_cmplt_epi32 (newest, three)) == 0)
        {
            // No read wraps round the end of the ring: each read's four samples lie side by side, oldest
            // first, so one load per read and a transpose give the four samples of all four reads.
            alignas (16) int at[4];
            _mm_store_si128 ((__m128i*) at, newest);
            y3.v = _mm_loadu_ps (buf + at[0] - 3);
            y2.v = _mm_loadu_ps (buf + at[1] - 3);
            y1.v = _mm_loadu_ps (buf + at[2] - 3);
            y0.v = _mm_loadu_ps (buf + at[3] - 3);
            _MM_TRANSPOSE4_PS (y3.v, y2.v, y1.v, y0.v);
        }
        else
        {
            alignas (16) int i0[4], i1[4], i2[4], i3[4];
            _mm_store_si128 ((__m128i*) i0, newest);
            _mm_store_si128 ((__m128i*) i1, _mm_and_si128 (_mm_sub_epi32 (b, _mm_set1_epi32 (1)), masks));
            _mm_store_si128 ((__m128i*) i2, _mm_and_si128 (_mm_sub_epi32 (b, _mm_set1_epi32 (2)), masks));
            _mm_store_si128 ((__m128i*) i3, _mm_and_si128 (_mm_sub_epi32 (b, three), masks));
            y0.v = _mm_setr_ps (buf[i0[0]], buf[i0[1]], buf[i0[2]], buf[i0[3]]);
            y1.v = _mm_setr_ps (buf[i1[0]], buf[i1[1]], buf[i1[2]], buf[i1[3]]);
            y2.v = _mm_setr_ps (buf[i2[0]], buf[i2[1]], buf[i2[2]], buf[i2[3]]);
            y3.v = _mm_setr_ps (buf[i3[0]], buf[i3[1]], buf[i3[2]], buf[i3[3]]);
        }
        CubicWeights::weighted (FloatQuad::load (w0 + m), FloatQuad::load (w1 + m), FloatQuad::load (w2 + m),
                                FloatQuad::load (w3 + m), y0, y1, y2, y3).store (out + m);
    }
    for (; m < n; ++m)
    {
        const int b = writeIndex + m - whole[m];
        out[m] = CubicWeights::weighted (w0[m], w1[m], w2[m], w3[m], buf[b & mask], buf[(b - 1) & mask],
                                         buf[(b - 2) & mask], buf[(b - 3) & mask]);
    }
}
} // namespace veltra::dsp
