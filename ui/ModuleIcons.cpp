#include "ModuleIcons.h"

#include <array>

namespace veltra::ui
{
void drawModuleIcon (juce::Graphics& g, int module, juce::Rectangle<float> area, juce::Colour colour)
{
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto at = [&] (float fx, float fy) { return juce::Point<float> (x0 + fx * w, y0 + fy * h); };

    juce::Path p;
    const auto move = [&] (float fx, float fy) { p.startNewSubPath (at (fx, fy)); };
    const auto line = [&] (float fx, float fy) { p.lineTo (at (fx, fy)); };
    const auto curve = [&] (float ax, float ay, float bx, float by, float ex, float ey)
    {
        p.cubicTo (at (ax, ay), at (bx, by), at (ex, ey));
    };
    const auto ellipse = [&] (float fx, float fy, float fw, float fh)
    {
        p.addEllipse (x0 + fx * w, y0 + fy * h, fw * w, fh * h);
    };

    switch (module)
    {
        case 0:   // one smooth hump
            move (0.125f, 0.75f);
            curve (0.3125f, 0.75f, 0.3125f, 0.25f, 0.5f, 0.25f);
            curve (0.6875f, 0.25f, 0.6875f, 0.75f, 0.875f, 0.75f);
            break;

        case 1:   // a flat orbit around a small circle
            ellipse (0.125f, 0.34375f, 0.75f, 0.31f);
            ellipse (0.375f, 0.375f, 0.25f, 0.25f);
            break;

        case 2:   // two wave periods
            move (0.125f, 0.5f);
            curve (0.25f, 0.25f, 0.375f, 0.75f, 0.5f, 0.5f);
            curve (0.625f, 0.25f, 0.75f, 0.75f, 0.875f, 0.5f);
            break;

        case 3:   // echoes getting smaller; the circles' diameters follow the width alone
            for (auto [fx, fy, d] : { std::array<float, 3> { 0.0875f, 0.4f, 0.2f },
                                      std::array<float, 3> { 0.425f, 0.425f, 0.15f },
                                      std::array<float, 3> { 0.73125f, 0.45f, 0.1f } })
                p.addEllipse (x0 + fx * w, y0 + fy * h, d * w, d * w);
            break;

        case 4:   // four bars getting shorter to the right
            for (int i = 0; i < 4; ++i)
            {
                const float fx = (float) (3 * i + 3) / 16.0f;
                move (fx, 13.0f / 16.0f);
                line (fx, (float) (2 * i + 3) / 16.0f);
            }
            break;

        case 5:   // an eight-pointed star
            move (0.5f, 0.125f);   line (0.5f, 0.875f);
            move (0.125f, 0.5f);   line (0.875f, 0.5f);
            move (0.25f, 0.25f);   line (0.75f, 0.75f);
            move (0.75f, 0.25f);   line (0.25f, 0.75f);
            break;

        case 6:   // a low shelf rising to a high one
            move (0.125f, 0.6875f);
            line (0.4375f, 0.6875f);
            curve (0.5625f, 0.6875f, 0.5625f, 0.3125f, 0.6875f, 0.3125f);
            line (0.875f, 0.3125f);
            break;

        case 7:   // two square pulses, the second lower
        {
            static constexpr float points[][2] = {
                { 0.25f, 0.75f }, { 0.25f, 0.25f }, { 0.4375f, 0.25f }, { 0.4375f, 0.75f }, { 0.5625f, 0.75f },
                { 0.5625f, 0.375f }, { 0.75f, 0.375f }, { 0.75f, 0.75f }, { 0.875f, 0.75f }
            };
            move (0.125f, 0.75f);
            for (const auto& q : points)
                line (q[0], q[1]);
            break;
        }

        case 8:   // a ring with a centre dot
            ellipse (0.1875f, 0.1875f, 0.625f, 0.625f);
            ellipse (0.4125f, 0.4125f, 0.175f, 0.175f);
            break;

        default:  // a jagged line
        {
            static constexpr int t[] = { 9, 6, 11, 5, 12, 8, 10, 5, 11, 8, 10 };
            move (0.125f, 0.5625f);
            for (int i = 0; i < 11; ++i)
                line ((float) (i + 3) / 16.0f, (float) t[i] / 16.0f);
            break;
        }
    }

    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (w * 1.4f / 16.0f, juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded));
}

} // namespace veltra::ui
