#pragma once

#include <algorithm>

namespace veltra::dsp
{
// The tube curve: the rational tanh-like bend u (u² + 27) / (9u² + 27), with u held to ±4.5. It is the
// saturator's tube type, the soft clip of Nova's loop and, scaled above 0.9, the block's output clip.
inline float tubeClamp (float u) noexcept { return std::clamp (u, -4.5f, 4.5f); }

// The curve of an input already held to ±4.5.
inline float tubeRational (float v) noexcept { return v * (v * v + 27.0f) / (9.0f * v * v + 27.0f); }

inline float tubeCurve (float u) noexcept { return tubeRational (tubeClamp (u)); }
} // namespace veltra::dsp
