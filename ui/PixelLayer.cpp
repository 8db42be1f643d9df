#include "PixelLayer.h"

#include <cmath>
#include <cstring>

namespace veltra::ui
{
bool PixelLayer::Grid::operator== (const Grid& other) const
{
    return std::abs (scale - other.scale) < 1.0e-4f && fraction.getDistanceFrom (other.fraction) < 1.0e-3f;
}

PixelLayer::Grid PixelLayer::gridFor (const juce::Component& component, juce::Graphics& g)
{
    // The context's scale is the component's units times the window's pixels per unit; its offset on the
    // window is that of the component's origin within the window's component.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float ownScale = juce::Component::getApproximateScaleFactorForComponent (&component);
    const float windowScale = ownScale > 0.0f ? scale / ownScale : 1.0f;
    const auto origin = component.getTopLevelComponent()->getLocalPoint (&component, juce::Point<float>()) * windowScale;
    return { scale, { origin.x - std::floor (origin.x), origin.y - std::floor (origin.y) } };
}

bool PixelLayer::prepare (const Grid& grid, juce::Rectangle<float> area)
{
    built = grid;
    pixels = (area * grid.scale + grid.fraction).getSmallestIntegerContainer();
    if (pixels.isEmpty() || grid.scale <= 0.0f)
    {
        image = {};
        return false;
    }
    image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
    return true;
}

void PixelLayer::copyFrom (const PixelLayer& source, juce::Rectangle<float> area)
{
    const auto part = (area * built.scale + built.fraction).getSmallestIntegerContainer().getIntersection (pixels)
                      - pixels.getPosition();
    if (! image.isValid() || ! source.image.isValid() || source.pixels != pixels || part.isEmpty())
        return;

    const juce::Image::BitmapData from (source.image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    for (int y = part.getY(); y < part.getBottom(); ++y)
        std::memcpy (to.getPixelPointer (part.getX(), y), from.getPixelPointer (part.getX(), y),
                     (size_t) (part.getWidth() * to.pixelStride));
}

bool PixelLayer::isClearWithin (juce::Rectangle<float> area) const
{
    if (! image.isValid())
        return true;
    const auto part = pixelsOf (area).expanded (1).getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = part.getY(); y < part.getBottom(); ++y)
    {
        const auto* row = reinterpret_cast<const juce::uint32*> (data.getPixelPointer (part.getX(), y));
        for (int x = 0; x < part.getWidth(); ++x)
            if (row[x] != 0)
                return false;
    }
    return true;
}

void PixelLayer::draw (juce::Graphics& g) const
{
    if (! image.isValid())
        return;

    // Only the part within the clip is handed to the renderer, which prepares the whole image area it gets.
    const auto clip = (g.getClipBounds().toFloat() * built.scale + built.fraction).getSmallestIntegerContainer();
    const auto part = clip.getIntersection (pixels);
    if (part.isEmpty())
        return;

    // A sixty-fourth of a pixel past the exact position keeps rounding errors from turning the copy into a
    // resampling (the renderer copies when the offset is within an eighth of a pixel above a whole one).
    constexpr float nudge = 1.0f / 64.0f;
    g.setOpacity (1.0f);
    g.drawImageTransformed (image.getClippedImage (part - pixels.getPosition()),
                            juce::AffineTransform::translation (part.getPosition().toFloat() - built.fraction
                                                                + juce::Point<float> (nudge, nudge))
                                .scaled (1.0f / built.scale));
}

} // namespace veltra::ui
