#pragma once

#include <cmath>

// The master section's settings as the road and the editor both read them.
namespace veltra
{
// The master low and high cut, whose settings ("m_low", "m_high") run 0..1. At or below the threshold a cut
// is off and does not run (the editor shows "sin corte"); above it, the setting gives the cutoff.
inline constexpr float masterCutThreshold = 0.001f;

// 20 Hz at 0 up to 600 Hz at 1.
inline float masterLowCutHz (float setting) noexcept { return 20.0f * std::pow (30.0f, setting); }

// 20 kHz at 0 down to 2 kHz at 1.
inline float masterHighCutHz (float setting) noexcept { return 20000.0f * std::pow (0.1f, setting); }

// The gain of the master volume ("m_vol", in dB).
inline float masterVolumeGain (float decibels) noexcept { return std::pow (10.0f, decibels * 0.05f); }
} // namespace veltra
