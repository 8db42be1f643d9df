#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace veltra::ui
{
// Which blocks of 8 x 8 pixels of an ARGB image hold a pixel that is not fully transparent, counting each
// pixel also in the blocks of its left and upper neighbours: whether a sample between pixels (x, y) and
// (x + 1, y + 1) can be anything but transparent is one look at the block of (x, y).
class OpaqueBlocks
{
public:
    OpaqueBlocks() = default;
    explicit OpaqueBlocks (const juce::Image& image);

    bool mayHold (int x, int y) const { return blocks[(size_t) ((y >> shift) * columns + (x >> shift))] != 0; }
    bool isValid() const { return columns > 0; }

private:
    static constexpr int shift = 3;
    int columns = 0;
    std::vector<juce::uint8> blocks;
};

// Blends `source`, placed by `transform` (its pixels to the target's), over the pixels of `target` within
// `area` and within the ellipse `reach` (in target pixels), sampling it between pixels the way the renderer's
// medium quality does: the pixel centre mapped back, less half a pixel, and the four neighbours weighted in
// 256ths, and blended with the renderer's arithmetic. It is the renderer's drawing of a turned image over an
// elliptic clip, without the clip's edge table; the positions are stepped along each row from where it enters
// the ellipse, so they may round apart from the renderer's by a 256th of a pixel. Outside `reach` the source
// must be transparent. Both images are ARGB; `opaque` is made from the source and lets its transparent parts
// go by without reading them.
void blendTurned (juce::Image& target, juce::Rectangle<int> area, const juce::Image& source, const OpaqueBlocks& opaque,
                  const juce::AffineTransform& transform, juce::Rectangle<float> reach);
} // namespace veltra::ui
