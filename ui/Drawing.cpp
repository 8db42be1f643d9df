#include "Drawing.h"

#include "Gfx.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (w, 0.0f), juce::jmax (h, 0.0f) };
}
} // namespace

void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    const auto& t = qel::getCurrentTheme();
    const bool light = qel::isLightTheme.load();

    if (light)
    {
        g.setColour (juce::Colour (0x0f141e32));
        g.fillRoundedRectangle (nonNegative (r.getX() - 2.0f, r.getY() + 2.0f, r.getWidth() + 4.0f, r.getHeight() + 4.0f),
                                corner + 2.0f);
    }

    g.setGradientFill (juce::ColourGradient (t.colour (3), 0.0f, r.getY(), t.colour (4), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);

    g.setColour (t.colour (5));
    g.drawRoundedRectangle (nonNegative (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f),
                            corner, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 178 : 13)));
    g.drawLine (r.getX() + corner, r.getY() + 1.0f, r.getRight() - corner, r.getY() + 1.0f, 1.0f);
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    const auto& t = qel::getCurrentTheme();
    const bool light = qel::isLightTheme.load();

    g.setColour (t.colour (6));
    g.fillRoundedRectangle (r, corner);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (light ? 15 : 89)));
    g.drawRoundedRectangle (nonNegative (r.getX() + 1.0f, r.getY() + 2.0f, r.getWidth() - 2.0f, r.getHeight() - 2.0f),
                            corner, 1.5f);

    g.setColour (t.colour (7));
    g.drawRoundedRectangle (nonNegative (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f),
                            corner, 1.0f);
}

void drawGlow (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour,
               float intensity, float spread)
{
    for (int n = 3; n >= 1; --n)
    {
        const float o = (float) n * spread / 3.0f;
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, intensity * 0.22f / (float) n)));
        g.fillRoundedRectangle (nonNegative (r.getX() - o, r.getY() - o, r.getWidth() + 2.0f * o, r.getHeight() + 2.0f * o),
                                corner + o);
    }
}

void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float glow)
{
    if (glow > 0.0f)
    {
        const float halo = 3.2f * radius;
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jlimit (0.0f, 1.0f, glow * 0.45f)), centre,
                                                 colour.withAlpha ((juce::uint8) 0), centre.translated (halo, 0.0f),
                                                 true));
        g.fillEllipse (centre.x - halo, centre.y - halo, 2.0f * halo, 2.0f * halo);
    }

    g.setColour (colour);
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

juce::Path ringHalfPath (float scale, juce::Point<float> centre, bool back)
{
    constexpr double phi = -0.38397247;   // tilt of the ring's long axis
    const double cosPhi = std::cos (phi), sinPhi = std::sin (phi);

    juce::Path path;
    for (int i = 0; i <= 40; ++i)
    {
        double theta = i * juce::MathConstants<double>::pi / 40.0;
        if (back)
            theta += juce::MathConstants<double>::pi;

        const double x = 20.0 * scale * std::cos (theta);
        const double y = 7.5 * scale * std::sin (theta);
        const juce::Point<float> p ((float) (x * cosPhi - y * sinPhi) + centre.x,
                                    (float) (x * sinPhi + y * cosPhi) + centre.y);

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void drawSegmentCell (juce::Graphics& g, juce::Rectangle<float> r, float corner, const juce::String& text,
                      bool lit, juce::Colour accent, float litTint)
{
    const auto& theme = qel::getCurrentTheme();
    const bool light = qel::isLightTheme.load();
    if (lit)
    {
        drawGlow (g, r, corner, accent, light ? 0.4f : 0.8f, 6.0f);
        g.setColour (theme.colour (10).interpolatedWith (accent, litTint));
        g.fillRoundedRectangle (r, corner);
        g.setColour (accent);
        g.drawRoundedRectangle (r, corner, 1.0f);
        drawText (g, text, r, qel::font (10.5f, 1), light ? theme.colour (27) : juce::Colours::white,
                  juce::Justification::centred);
    }
    else
    {
        g.setColour (theme.colour (10));
        g.fillRoundedRectangle (r, corner);
        g.setColour (theme.colour (11));
        g.drawRoundedRectangle (r, corner, 1.0f);
        drawText (g, text, r, qel::font (10.5f, 0), theme.colour (20), juce::Justification::centred);
    }
}

} // namespace veltra::ui
