#pragma once

// How the frame benchmark and the frame tests paint the editor outside a window: a stand-in for the window's
// repaint manager that collects the areas the editor asks to repaint, a paint clipped to such areas, and the
// difference between two frames.
#include "ui/VeltraEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace veltra::bench
{
struct DirtyAreas : juce::CachedComponentImage
{
    juce::Component& owner;
    juce::RectangleList<int> areas;

    explicit DirtyAreas (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, true); }
    bool invalidateAll() override
    {
        areas.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}
};

// Paints the editor into `image` within `region` only, as a window repaints its dirty areas.
inline void paintRegion (VeltraEditor& editor, juce::Image& image, const juce::RectangleList<int>& region)
{
    if (region.isEmpty())
        return;
    for (auto& r : region)
        image.clear (r);
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, region);
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
}

struct FrameDifference
{
    int largest = 0;     // largest difference of one channel of one pixel, in levels of 255 (256: other sizes)
    int above[3] = {};   // pixels with a channel more than 1, 2 and 8 levels off
};

inline FrameDifference compareFrames (const juce::Image& a, const juce::Image& b)
{
    FrameDifference d;
    if (a.getBounds() != b.getBounds())
    {
        d.largest = 256;
        return d;
    }
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int diff = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            d.largest = juce::jmax (d.largest, diff);
            d.above[0] += diff > 1;
            d.above[1] += diff > 2;
            d.above[2] += diff > 8;
        }
    return d;
}
} // namespace veltra::bench
