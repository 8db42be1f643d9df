#pragma once

#include "FloatPair.h"

#include <algorithm>

namespace veltra::dsp
{
// The cubic read of two lines of the same size and write index at once, the first line at the pair's
// first delay and the second at its second, with DelayLine::readCubic's clamp (to 1 .. maxDelay, which is
// mask - 4). The polynomial is evaluated in nested form, so a result can differ from readCubic's weighted
// sum by float rounding.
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
    const FloatPair half = FloatPair::both (0.5f);
    return y1 + t * (half * (y2 - y0)
                     + t * ((y0 - FloatPair::both (2.5f) * y1 + FloatPair::both (2.0f) * y2 - half * y3)
                            + t * (FloatPair::both (1.5f) * (y1 - y2) + half * (y3 - y0))));
}
} // namespace veltra::dsp

namespace veltra::dsp
{
// Reads of a run of samples that all come before the run's writes: out[m] = the cubic read at delays[m]
// as the line will stand m writes later (readCubic's clamp, to 1 .. mask - 4; the nested form, as in
// readCubicPair). The caller makes sure no read reaches a sample
// the run itself is about to write, that is every clamped delay's whole part is at least n.
inline void readCubicRun (const float* buf, int mask, int writeIndex, const float* delays, float* out, int n) noexcept
{
    const float maxDelay = (float) (mask - 4);
    int m = 0;
#if VELTRA_FLOAT_PAIR_SSE
    const __m128 one = _mm_set1_ps (1.0f), top = _mm_set1_ps (maxDelay);
    const __m128 half = _mm_set1_ps (0.5f), c15 = _mm_set1_ps (1.5f), c2 = _mm_set1_ps (2.0f), c25 = _mm_set1_ps (2.5f);
    const __m128i masks = _mm_set1_epi32 (mask);
    const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3);
    const __m128i three = _mm_set1_epi32 (3);
    for (; m + 4 <= n; m += 4)
    {
        const __m128 d = _mm_max_ps (_mm_min_ps (_mm_loadu_ps (delays + m), top), one);
        const __m128i whole = _mm_cvttps_epi32 (d);
        const __m128 t = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
        const __m128i b = _mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (writeIndex + m), steps), whole);
        const __m128i newest = _mm_and_si128 (b, masks);
        __m128 y0, y1, y2, y3;
        if (_mm_movemask_epi8 (_mm_cmplt_epi32 (newest, three)) == 0)
        {
            // No read wraps round the end of the ring: each read's four samples lie side by side, oldest
            // first, so one load per read and a transpose give the four samples of all four reads.
            alignas (16) int at[4];
            _mm_store_si128 ((__m128i*) at, newest);
            y3 = _mm_loadu_ps (buf + at[0] - 3);
            y2 = _mm_loadu_ps (buf + at[1] - 3);
            y1 = _mm_loadu_ps (buf + at[2] - 3);
            y0 = _mm_loadu_ps (buf + at[3] - 3);
            _MM_TRANSPOSE4_PS (y3, y2, y1, y0);
        }
        else
        {
            alignas (16) int i0[4], i1[4], i2[4], i3[4];
            _mm_store_si128 ((__m128i*) i0, newest);
            _mm_store_si128 ((__m128i*) i1, _mm_and_si128 (_mm_sub_epi32 (b, _mm_set1_epi32 (1)), masks));
            _mm_store_si128 ((__m128i*) i2, _mm_and_si128 (_mm_sub_epi32 (b, _mm_set1_epi32 (2)), masks));
            _mm_store_si128 ((__m128i*) i3, _mm_and_si128 (_mm_sub_epi32 (b, three), masks));
            y0 = _mm_setr_ps (buf[i0[0]], buf[i0[1]], buf[i0[2]], buf[i0[3]]);
            y1 = _mm_setr_ps (buf[i1[0]], buf[i1[1]], buf[i1[2]], buf[i1[3]]);
            y2 = _mm_setr_ps (buf[i2[0]], buf[i2[1]], buf[i2[2]], buf[i2[3]]);
            y3 = _mm_setr_ps (buf[i3[0]], buf[i3[1]], buf[i3[2]], buf[i3[3]]);
        }
        // y1 + t * (0.5 (y2 - y0) + t * ((y0 - 2.5 y1 + 2 y2 - 0.5 y3) + t * (1.5 (y1 - y2) + 0.5 (y3 - y0))))
        const __m128 inner = _mm_add_ps (_mm_mul_ps (c15, _mm_sub_ps (y1, y2)), _mm_mul_ps (half, _mm_sub_ps (y3, y0)));
        const __m128 middle = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (y0, _mm_mul_ps (c25, y1)), _mm_mul_ps (c2, y2)),
                                          _mm_mul_ps (half, y3));
        const __m128 outer = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (y2, y0)),
                                         _mm_mul_ps (t, _mm_add_ps (middle, _mm_mul_ps (t, inner))));
        _mm_storeu_ps (out + m, _mm_add_ps (y1, _mm_mul_ps (t, outer)));
    }
#endif
    for (; m < n; ++m)
    {
        const float d = delays[m] < 1.0f ? 1.0f : std::min (delays[m], maxDelay);
        const int i = (int) d;
        const float t = d - (float) i;
        const int b = writeIndex + m - i;
        const float y0 = buf[b & mask];
        const float y1 = buf[(b - 1) & mask];
        const float y2 = buf[(b - 2) & mask];
        const float y3 = buf[(b - 3) & mask];
        out[m] = y1 + t * (0.5f * (y2 - y0)
                           + t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)
                                  + t * (1.5f * (y1 - y2) + 0.5f * (y3 - y0))));
    }
}
} // namespace veltra::dsp
