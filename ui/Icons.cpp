#include "Icons.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
// Coordinates are fractions of the icon square's side.
struct IconPath
{
    juce::Path path;
    float ox, oy, s;

    juce::Point<float> at (float x, float y) const { return { ox + x * s, oy + y * s }; }

    void polyline (std::initializer_list<juce::Point<float>> points)
    {
        bool first = true;
        for (auto p : points)
        {
            if (first)
                path.startNewSubPath (at (p.x, p.y));
            else
                path.lineTo (at (p.x, p.y));
            first = false;
        }
    }

    void line (float x0, float y0, float x1, float y1) { polyline ({ { x0, y0 }, { x1, y1 } }); }

    void arc (float cx, float cy, float radius, float from, float to)
    {
        const auto c = at (cx, cy);
        path.addCentredArc (c.x, c.y, radius * s, radius * s, 0.0f, from, to, true);
    }

    void circle (float x, float y, float diameter)
    {
        const auto p = at (x, y);
        path.addEllipse (p.x, p.y, diameter * s, diameter * s);
    }
};
} // namespace

void drawIcon (juce::Graphics& g, int icon, juce::Rectangle<float> area, juce::Colour colour)
{
    if (icon < 1 || icon > 8)
        return;

    const float s = juce::jmin (area.getWidth(), area.getHeight());
    IconPath ip { {}, area.getCentreX() - s / 2.0f, area.getCentreY() - s / 2.0f, s };

    switch (icon)
    {
        case 1:   // reset
            ip.arc (0.5f, 0.5f, 0.3125f, -2.35f, 3.2f);
            ip.polyline ({ { 0.1875f, 0.125f }, { 0.1875f, 0.3125f }, { 0.375f, 0.3125f } });
            break;

        case 2:   // presets
        {
            const auto p = ip.at (0.15625f, 0.15625f);
            ip.path.addRoundedRectangle (p.x, p.y, s * 11.0f / 16.0f, s * 11.0f / 16.0f, s * 1.5f / 16.0f);
            ip.polyline ({ { 0.3125f, 0.15625f }, { 0.3125f, 0.40625f }, { 0.6875f, 0.40625f }, { 0.6875f, 0.15625f } });
            ip.polyline ({ { 0.3125f, 0.84375f }, { 0.3125f, 0.59375f }, { 0.6875f, 0.59375f }, { 0.6875f, 0.84375f } });
            break;
        }

        case 3:   // undo
            ip.polyline ({ { 0.375f, 0.25f }, { 0.15625f, 0.46875f }, { 0.375f, 0.6875f } });
            ip.line (0.1875f, 0.46875f, 0.625f, 0.46875f);
            ip.arc (0.625f, 0.6875f, 3.5f / 16.0f, 0.0f, juce::MathConstants<float>::pi);
            ip.path.lineTo (ip.at (0.5f, 0.90625f));
            break;

        case 4:   // settings
        {
            const float d = 4.4f / 16.0f;
            ip.circle (0.5f - d / 2.0f, 0.5f - d / 2.0f, d);
            for (int k = 0; k < 8; ++k)
            {
                const float angle = (float) k * juce::MathConstants<float>::pi / 4.0f;
                const float c = std::cos (angle), sn = std::sin (angle);
                ip.line (0.5f + c * 4.2f / 16.0f, 0.5f + sn * 4.2f / 16.0f,
                         0.5f + c * 6.2f / 16.0f, 0.5f + sn * 6.2f / 16.0f);
            }
            break;
        }

        case 5:   // close
            ip.line (0.25f, 0.25f, 0.75f, 0.75f);
            ip.line (0.75f, 0.25f, 0.25f, 0.75f);
            break;

        case 6:   // advanced (sliders)
            ip.line (0.125f, 0.25f, 0.5625f, 0.25f);
            ip.line (0.75f, 0.25f, 0.875f, 0.25f);
            ip.line (0.125f, 0.75f, 0.3125f, 0.75f);
            ip.line (0.5f, 0.75f, 0.875f, 0.75f);
            ip.circle (0.55625f, 0.15f, 3.2f / 16.0f);
            ip.circle (0.30625f, 0.65f, 3.2f / 16.0f);
            break;

        case 7:   // previous
            ip.polyline ({ { 0.625f, 0.1875f }, { 0.3125f, 0.5f }, { 0.625f, 0.8125f } });
            break;

        case 8:   // next
            ip.polyline ({ { 0.375f, 0.1875f }, { 0.6875f, 0.5f }, { 0.375f, 0.8125f } });
            break;

        default:
            break;
    }

    g.setColour (colour);
    g.strokePath (ip.path, juce::PathStrokeType (s * 1.5f / 15.0f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

} // namespace veltra::ui
