#pragma once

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

// Reads of a run of samples that all come before the run's writes: out[m] = line.readCubicAhead
// (delays[m], m) for the line whose buffer, mask and write index are given. The caller makes sure no read
// reaches a sample the run itself is about to write, that is every clamped delay's whole part is at
// least n.
inline void readCubicRun (const float* buf, int mask, int writeIndex, const float* delays, float* out, int n) noexcept
{
    int m = 0;
    const __m128 one = _mm_set1_ps (1.0f), top = _mm_set1_ps ((float) (mask - 4));
    const __m128i masks = _mm_set1_epi32 (mask);
    const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3);
    const __m128i three = _mm_set1_epi32 (3);
    for (; m + 4 <= n; m += 4)
    {
        const __m128 d = _mm_min_ps (_mm_max_ps (_mm_loadu_ps (delays + m), one), top);
        const __m128i whole = _mm_cvttps_epi32 (d);
        const FloatQuad t { _mm_sub_ps (d, _mm_cvtepi32_ps (whole)) };
        const __m128i b = _mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (writeIndex + m), steps), whole);
        const __m128i newest = _mm_and_si128 (b, masks);
        FloatQuad y0, y1, y2, y3;
        if (_mm_movemask_epi8 (_mm_cmplt_epi32 (newest, three)) == 0)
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
        FloatQuad v0, v1, v2, v3;
        CubicWeights::weightsAt (t, v0, v1, v2, v3);
        _mm_storeu_ps (out + m, CubicWeights::weighted (v0, v1, v2, v3, y0, y1, y2, y3).v);
    }
    for (; m < n; ++m)
    {
        CubicWeights c;
        c.set (delays[m], mask);
        const int b = writeIndex + m - c.whole;
        out[m] = c.apply (buf[b & mask], buf[(b - 1) & mask], buf[(b - 2) & mask], buf[(b - 3) & mask]);
    }
}
} // namespace veltra::dsp
