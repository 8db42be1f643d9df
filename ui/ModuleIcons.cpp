#include "ModuleIcons.h"

#include <iterator>

namespace veltra::ui
{
namespace
{
// Traces an icon into a path over its area: every point is given as fractions of the area's width and height.
struct IconPen
{
    juce::Path& p;
    float x0, y0, w, h;

    juce::Point<float> at (float fx, float fy) const { return { x0 + fx * w, y0 + fy * h }; }
    void move (float fx, float fy) { p.startNewSubPath (at (fx, fy)); }
    void line (float fx, float fy) { p.lineTo (at (fx, fy)); }
    void curve (float ax, float ay, float bx, float by, float ex, float ey)
    {
        p.cubicTo (at (ax, ay), at (bx, by), at (ex, ey));
    }
    void ellipse (float fx, float fy, float fw, float fh) { p.addEllipse (x0 + fx * w, y0 + fy * h, fw * w, fh * h); }
    // A circle whose diameter follows the width alone.
    void circle (float fx, float fy, float d) { p.addEllipse (x0 + fx * w, y0 + fy * h, d * w, d * w); }
};

void saturateIcon (IconPen& pen)   // one smooth hump
{
    pen.move (0.125f, 0.75f);
    pen.curve (0.3125f, 0.75f, 0.3125f, 0.25f, 0.5f, 0.25f);
    pen.curve (0.6875f, 0.25f, 0.6875f, 0.75f, 0.875f, 0.75f);
}

void orbitIcon (IconPen& pen)   // a flat orbit around a small circle
{
    pen.ellipse (0.125f, 0.34375f, 0.75f, 0.31f);
    pen.ellipse (0.375f, 0.375f, 0.25f, 0.25f);
}

void warpIcon (IconPen& pen)   // two wave periods
{
    pen.move (0.125f, 0.5f);
    pen.curve (0.25f, 0.25f, 0.375f, 0.75f, 0.5f, 0.5f);
    pen.curve (0.625f, 0.25f, 0.75f, 0.75f, 0.875f, 0.5f);
}

void delayIcon (IconPen& pen)   // echoes getting smaller
{
    pen.circle (0.0875f, 0.4f, 0.2f);
    pen.circle (0.425f, 0.425f, 0.15f);
    pen.circle (0.73125f, 0.45f, 0.1f);
}

void reverbIcon (IconPen& pen)   // four bars getting shorter to the right
{
    for (int i = 0; i < 4; ++i)
    {
        const float fx = (float) (3 * i + 3) / 16.0f;
        pen.move (fx, 13.0f / 16.0f);
        pen.line (fx, (float) (2 * i + 3) / 16.0f);
    }
}

void novaIcon (IconPen& pen)   // an eight-pointed star
{
    pen.move (0.5f, 0.125f);   pen.line (0.5f, 0.875f);
    pen.move (0.125f, 0.5f);   pen.line (0.875f, 0.5f);
    pen.move (0.25f, 0.25f);   pen.line (0.75f, 0.75f);
    pen.move (0.75f, 0.25f);   pen.line (0.25f, 0.75f);
}

void filterIcon (IconPen& pen)   // a low shelf rising to a high one
{
    pen.move (0.125f, 0.6875f);
    pen.line (0.4375f, 0.6875f);
    pen.curve (0.5625f, 0.6875f, 0.5625f, 0.3125f, 0.6875f, 0.3125f);
    pen.line (0.875f, 0.3125f);
}

void motionIcon (IconPen& pen)   // two square pulses, the second lower
{
    static constexpr float points[][2] = {
        { 0.25f, 0.75f }, { 0.25f, 0.25f }, { 0.4375f, 0.25f }, { 0.4375f, 0.75f }, { 0.5625f, 0.75f },
        { 0.5625f, 0.375f }, { 0.75f, 0.375f }, { 0.75f, 0.75f }, { 0.875f, 0.75f }
    };
    pen.move (0.125f, 0.75f);
    for (const auto& q : points)
        pen.line (q[0], q[1]);
}

void focusIcon (IconPen& pen)   // a ring with a centre dot
{
    pen.ellipse (0.1875f, 0.1875f, 0.625f, 0.625f);
    pen.ellipse (0.4125f, 0.4125f, 0.175f, 0.175f);
}

void noiseIcon (IconPen& pen)   // a jagged line
{
    static constexpr int t[] = { 9, 6, 11, 5, 12, 8, 10, 5, 11, 8, 10 };
    pen.move (0.125f, 0.5625f);
    for (int i = 0; i < 11; ++i)
        pen.line ((float) (i + 3) / 16.0f, (float) t[i] / 16.0f);
}

// In module order; any other index draws the last.
void (*const iconShapes[]) (IconPen&) = { saturateIcon, orbitIcon, warpIcon,  delayIcon, reverbIcon,
                                          novaIcon,     filterIcon, motionIcon, focusIcon, noiseIcon };
} // namespace

void drawModuleIcon (juce::Graphics& g, int module, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Path p;
    IconPen pen { p, area.getX(), area.getY(), area.getWidth(), area.getHeight() };
    const int count = (int) std::size (iconShapes);
    iconShapes[juce::isPositiveAndBelow (module, count) ? module : count - 1](pen);

    const float w = area.getWidth();
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (w * 1.4f / 16.0f, juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded));
}

} // namespace veltra::ui
