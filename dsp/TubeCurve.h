#pragma once

#include "FloatPair.h"

#include <algorithm>

namespace veltra::dsp
{
// The tube curve: the rational tanh-like bend u (u² + 27) / (9u² + 27), with u held to ±4.5. It is the
// saturator's tube type, the repeats' saturation in the delay, the drive of the filter, the soft clip of
// Nova's loop and, scaled above 0.9, the block's output clip. Written once for a float and for pairs and
// quads of floats, which take the same steps lane by lane.
inline float tubeClamp (float u) noexcept { return std::clamp (u, -4.5f, 4.5f); }

// The lanes' clamp, which differs from std::clamp only for a NaN (held at 4.5).
template <typename V>
inline V tubeClamp (V u) noexcept
{
    return clamp (u, splat<V> (-4.5f), splat<V> (4.5f));
}

// The curve of an input already held to ±4.5.
template <typename V>
inline V tubeRational (V v) noexcept
{
    return v * (v * v + splat<V> (27.0f)) / (splat<V> (9.0f) * v * v + splat<V> (27.0f));
}

template <typename V>
inline V tubeCurve (V u) noexcept
{
    return tubeRational (tubeClamp (u));
}
} // namespace veltra::dsp
