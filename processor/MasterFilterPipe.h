#pragma once

#include "VeltraProcessor.h"

#include "../dsp/Sse2.h"

// Two filter stages of the master section, each a left and a right filter, run in one pass with four vector
// lanes: lanes 0 and 1 take the first stage of sample j while lanes 2 and 3 take the second stage of sample
// j - 1. Every lane does the scalar filter's arithmetic in the same order, so the output is the same to the
// bit; the first stage of the first sample and the second stage of the last one run on the scalar filters.
namespace veltra::masterpipe
{
inline __m128 lanes (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }

inline float lane (__m128 v, int i) noexcept
{
    alignas (16) float f[4];
    _mm_store_ps (f, v);
    return f[i];
}

struct BiquadLanes
{
    __m128 b0, b1, b2, a1, a2, z1, z2;

    explicit BiquadLanes (const VeltraProcessor::Biquad* const* f) noexcept
        : b0 (lanes (f[0]->b0, f[1]->b0, f[2]->b0, f[3]->b0)), b1 (lanes (f[0]->b1, f[1]->b1, f[2]->b1, f[3]->b1)),
          b2 (lanes (f[0]->b2, f[1]->b2, f[2]->b2, f[3]->b2)), a1 (lanes (f[0]->a1, f[1]->a1, f[2]->a1, f[3]->a1)),
          a2 (lanes (f[0]->a2, f[1]->a2, f[2]->a2, f[3]->a2)), z1 (lanes (f[0]->z1, f[1]->z1, f[2]->z1, f[3]->z1)),
          z2 (lanes (f[0]->z2, f[1]->z2, f[2]->z2, f[3]->z2))
    {
    }

    void storeState (VeltraProcessor::Biquad* const* f) const noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            f[i]->z1 = lane (z1, i);
            f[i]->z2 = lane (z2, i);
        }
    }

    // VeltraProcessor::Biquad::process, lane by lane.
    __m128 process (__m128 x) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), z1);
        z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), z2);
        z2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        return y;
    }
};

struct SvfLanes
{
    __m128 k, a1, a2, a3, s1, s2, keepHigh;

    SvfLanes (const dsp::Svf* const* f, const bool* high) noexcept
        : k (lanes (f[0]->k, f[1]->k, f[2]->k, f[3]->k)), a1 (lanes (f[0]->a1, f[1]->a1, f[2]->a1, f[3]->a1)),
          a2 (lanes (f[0]->a2, f[1]->a2, f[2]->a2, f[3]->a2)), a3 (lanes (f[0]->a3, f[1]->a3, f[2]->a3, f[3]->a3)),
          s1 (lanes (f[0]->s1, f[1]->s1, f[2]->s1, f[3]->s1)), s2 (lanes (f[0]->s2, f[1]->s2, f[2]->s2, f[3]->s2)),
          keepHigh (_mm_castsi128_ps (_mm_setr_epi32 (high[0] ? -1 : 0, high[1] ? -1 : 0, high[2] ? -1 : 0,
                                                      high[3] ? -1 : 0)))
    {
    }

    void storeState (dsp::Svf* const* f) const noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            f[i]->s1 = lane (s1, i);
            f[i]->s2 = lane (s2, i);
        }
    }

    // dsp::Svf::process, lane by lane, keeping the high-pass or the low-pass output.
    __m128 process (__m128 x) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 w = _mm_sub_ps (x, s2);
        const __m128 b = _mm_add_ps (_mm_mul_ps (a1, s1), _mm_mul_ps (a2, w));
        const __m128 l = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (a2, s1)), _mm_mul_ps (a3, w));
        s1 = _mm_sub_ps (_mm_mul_ps (two, b), s1);
        s2 = _mm_sub_ps (_mm_mul_ps (two, l), s2);
        const __m128 h = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, b)), l);
        return _mm_or_ps (_mm_and_ps (keepHigh, h), _mm_andnot_ps (keepHigh, l));
    }
};

// filters: first stage left, first stage right, second stage left, second stage right. makeLanes packs them
// into lanes; scalarStep runs one sample through one scalar filter (given with its place in filters) and
// returns the output that the stage keeps.
template <typename Filter, typename MakeLanes, typename ScalarStep>
void run (Filter* const (&filters)[4], MakeLanes makeLanes, ScalarStep scalarStep, float* left, float* right,
          int n) noexcept
{
    if (n <= 0)
        return;
    const float firstL = scalarStep (*filters[0], 0, left[0]);
    const float firstR = scalarStep (*filters[1], 1, right[0]);
    auto v = makeLanes();
    __m128 prev = lanes (firstL, firstR, 0.0f, 0.0f);
    for (int j = 1; j < n; ++j)
    {
        const __m128 in = _mm_unpacklo_ps (_mm_load_ss (left + j), _mm_load_ss (right + j));
        prev = v.process (_mm_movelh_ps (in, prev));
        const __m128 out = _mm_movehl_ps (prev, prev);
        _mm_store_ss (left + j - 1, out);
        _mm_store_ss (right + j - 1, _mm_shuffle_ps (out, out, 1));
    }
    v.storeState (filters);
    left[n - 1] = scalarStep (*filters[2], 2, lane (prev, 0));
    right[n - 1] = scalarStep (*filters[3], 3, lane (prev, 1));
}

// The tilt: low shelves (left, right), then high shelves (left, right).
inline void runBiquads (VeltraProcessor::Biquad* const (&filters)[4], float* left, float* right, int n) noexcept
{
    run (
        filters, [&] { return BiquadLanes (filters); },
        [] (VeltraProcessor::Biquad& f, int, float x) { return f.process (x); }, left, right, n);
}

// The cuts: low cuts (left, right) keeping the high-pass output, then high cuts keeping the low-pass output.
inline void runCuts (dsp::Svf* const (&filters)[4], float* left, float* right, int n) noexcept
{
    static constexpr bool keepHigh[4] = { true, true, false, false };
    run (
        filters, [&] { return SvfLanes (filters, keepHigh); },
        [] (dsp::Svf& f, int place, float x)
        {
            const auto out = f.process (x);
            return place < 2 ? out.high : out.low;
        },
        left, right, n);
}
} // namespace veltra::masterpipe
