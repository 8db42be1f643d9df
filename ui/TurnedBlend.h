#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltra::ui
{
// Blends `source`, placed by `transform` (its pixels to the target's), over the pixels of `target` within
// `area` and within the ellipse `reach` (in target pixels), sampling it between pixels the way the renderer's
// medium quality does: the pixel centre mapped back, less half a pixel, and the four neighbours weighted in
// 256ths. It is the renderer's drawing of a turned image over an elliptic clip, without the clip's edge
// table, and gives the same pixels; outside `reach` the source must be transparent. Both images are ARGB.
void blendTurned (juce::Image& target, juce::Rectangle<int> area, const juce::Image& source,
                  const juce::AffineTransform& transform, juce::Rectangle<float> reach);
} // namespace veltra::ui
