#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
// A picture kept at the very device pixels a part of a component is drawn on, so that later paints copy it
// back without resampling: it is drawn once with the transform the component's painting has, including the
// fraction of a pixel at which the component's origin lands, and then blitted 1:1.
class PixelLayer
{
public:
    // How the component's units map onto device pixels in a paint: pixels per unit, and the fraction of a
    // pixel by which its origin is offset.
    struct Grid
    {
        float scale = 0.0f;
        juce::Point<float> fraction;

        bool operator== (const Grid& other) const;
        bool operator!= (const Grid& other) const { return ! operator== (other); }
    };

    static Grid gridFor (const juce::Component& component, juce::Graphics& g);

    bool isValidFor (const Grid& grid) const { return image.isValid() && grid == built; }
    void clear() { image = {}; }

    // Draws `paintLayer` (in the component's units) into a fresh image covering `area` of the component.
    template <typename PaintFunction>
    void build (const Grid& grid, juce::Rectangle<float> area, PaintFunction&& paintLayer)
    {
        if (! prepare (grid, area))
            return;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (grid.scale).translated (grid.fraction - pixels.getPosition().toFloat()));
        paintLayer (g);
    }

    // Draws `paintLayer` anew within `area` of the picture, which keeps the rest; over what the area holds
    // when `clearFirst` is false.
    template <typename PaintFunction>
    void update (juce::Rectangle<float> area, PaintFunction&& paintLayer, bool clearFirst = true)
    {
        const auto part = (area * built.scale + built.fraction).getSmallestIntegerContainer().getIntersection (pixels)
                          - pixels.getPosition();
        if (! image.isValid() || part.isEmpty())
            return;
        if (clearFirst)
            image.clear (part);
        juce::Graphics g (image);
        g.reduceClipRegion (part);
        g.addTransform (juce::AffineTransform::scale (built.scale).translated (built.fraction - pixels.getPosition().toFloat()));
        paintLayer (g);
    }

    // Copies the pixels of a layer built over the same pixels into `area` of this one, as drawing that layer
    // onto a cleared area would give, without blending.
    void copyFrom (const PixelLayer& source, juce::Rectangle<float> area);

    // The picture's pixels, for drawing that the graphics context does not offer, with the transform from
    // the component's units to them and the pixels that `area` covers.
    juce::Image& getImage() { return image; }
    juce::AffineTransform unitsToPixels() const
    {
        return juce::AffineTransform::scale (built.scale).translated (built.fraction - pixels.getPosition().toFloat());
    }
    juce::Rectangle<int> pixelsOf (juce::Rectangle<float> area) const
    {
        return (area * built.scale + built.fraction).getSmallestIntegerContainer().getIntersection (pixels)
               - pixels.getPosition();
    }

    // Whether every pixel the picture has within `area`, and a pixel around it, is fully transparent.
    bool isClearWithin (juce::Rectangle<float> area) const;

    // Copies the picture back onto the pixels it was drawn for.
    void draw (juce::Graphics& g) const;

private:
    bool prepare (const Grid& grid, juce::Rectangle<float> area);

    juce::Image image;
    Grid built;
    juce::Rectangle<int> pixels;   // device pixels covered, relative to the pixel holding the origin
};

} // namespace veltra::ui
