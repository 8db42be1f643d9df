#pragma once

#include "Sse2.h"

namespace veltra::dsp
{
// Two floats worked on side by side, usually the left and right channel of one step of a recursive
// filter. Each operation is the same IEEE operation as on a single float, so a pair gives exactly the
// results of the two scalar computations. The upper two lanes repeat the lower two.
struct FloatPair
{
    __m128 v;

    static FloatPair of (float a, float b) noexcept { return { _mm_setr_ps (a, b, a, b) }; }
    static FloatPair both (float a) noexcept { return { _mm_set1_ps (a) }; }
    float first() const noexcept { return _mm_cvtss_f32 (v); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend FloatPair operator+ (FloatPair x, FloatPair y) noexcept { return { _mm_add_ps (x.v, y.v) }; }
    friend FloatPair operator- (FloatPair x, FloatPair y) noexcept { return { _mm_sub_ps (x.v, y.v) }; }
    friend FloatPair operator* (FloatPair x, FloatPair y) noexcept { return { _mm_mul_ps (x.v, y.v) }; }
    friend FloatPair operator/ (FloatPair x, FloatPair y) noexcept { return { _mm_div_ps (x.v, y.v) }; }
    // std::clamp for finite values.
    friend FloatPair clamp (FloatPair x, FloatPair lo, FloatPair hi) noexcept { return { _mm_max_ps (_mm_min_ps (x.v, hi.v), lo.v) }; }
    // Per lane x > y ? ifGreater : otherwise, without a branch.
    friend FloatPair selectGreater (FloatPair x, FloatPair y, FloatPair ifGreater, FloatPair otherwise) noexcept
    {
        const __m128 greater = _mm_cmpgt_ps (x.v, y.v);
        return { _mm_or_ps (_mm_and_ps (greater, ifGreater.v), _mm_andnot_ps (greater, otherwise.v)) };
    }
};

// A constant in every lane, for routines written once for a float and for pairs and vectors of floats.
template <typename V>
V splat (float x) noexcept;

template <>
inline float splat<float> (float x) noexcept { return x; }

template <>
inline FloatPair splat<FloatPair> (float x) noexcept { return FloatPair::both (x); }

// Four floats side by side, for such a routine on four values at once.
struct FloatQuad
{
    __m128 v;

    static FloatQuad load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    friend FloatQuad operator+ (FloatQuad x, FloatQuad y) noexcept { return { _mm_add_ps (x.v, y.v) }; }
    friend FloatQuad operator- (FloatQuad x, FloatQuad y) noexcept { return { _mm_sub_ps (x.v, y.v) }; }
    friend FloatQuad operator* (FloatQuad x, FloatQuad y) noexcept { return { _mm_mul_ps (x.v, y.v) }; }
    friend FloatQuad operator/ (FloatQuad x, FloatQuad y) noexcept { return { _mm_div_ps (x.v, y.v) }; }
    friend FloatQuad abs (FloatQuad x) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v) }; }
    // std::clamp for finite values.
    friend FloatQuad clamp (FloatQuad x, FloatQuad lo, FloatQuad hi) noexcept
    {
        return { _mm_max_ps (_mm_min_ps (x.v, hi.v), lo.v) };
    }
};

template <>
inline FloatQuad splat<FloatQuad> (float x) noexcept { return { _mm_set1_ps (x) }; }

// x[m] = f (x[m]) for m in [0, n), four at a time in quads and the rest one by one; f is written once for a
// float and a FloatQuad (a generic lambda), so every sample takes the same steps.
template <typename F>
inline void mapInPlace (float* x, int n, F f) noexcept
{
    int m = 0;
    for (; m + 4 <= n; m += 4)
        f (FloatQuad::load (x + m)).store (x + m);
    for (; m < n; ++m)
        x[m] = f (x[m]);
}
} // namespace veltra::dsp
