#include "LookAndFeel.h"

#include "SharedGfx.h"

#include <cmath>

namespace qel
{
namespace
{
constexpr float startAngle = -2.3561945f;   // -135 degrees from 12 o'clock
constexpr float sweepAngle = 4.712389f;     // 270 degrees

// Angles run clockwise from 12 o'clock.
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

bool isTickActive (float t, float proportion, bool bipolar)
{
    if (! bipolar)
        return t <= proportion + 0.0001f;
    if (proportion >= 0.5f)
        return t >= 0.5f && t <= proportion + 0.0001f;
    return t <= 0.5f && t >= proportion - 0.0001f;
}
} // namespace

void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion,
               bool bipolar, bool hover, bool enabled)
{
    const float size = juce::jmin (bounds.getWidth(), bounds.getHeight());
    if (size < 10.0f)
        return;

    const auto& acc = accent();
    const auto& pal = palette();
    const bool light = isLightTheme.load();

    const float cx = bounds.getCentreX();
    const float cy = bounds.getCentreY();
    const float r = size / 2.0f - 3.0f;
    const float a = proportion * sweepAngle + startAngle;
    const float G = enabled ? 1.0f : 0.45f;

    // 1. Ticks.
    const bool large = size > 150.0f;
    const int numTicks = large ? 40 : 26;
    const float S = large ? 2.6f : 1.8f;
    for (int i = 0; i <= numTicks; ++i)
    {
        const float t = (float) i / (float) numTicks;
        const float angle = t * sweepAngle + startAngle;
        const float inner = r * (i % 5 == 0 ? 0.86f : 0.9f);
        const juce::Line<float> tick (onCircle (cx, cy, inner, angle), onCircle (cx, cy, r * 0.98f, angle));

        if (isTickActive (t, proportion, bipolar))
        {
            const auto c = acc[0].interpolatedWith (acc[1], t);
            g.setColour (c.withAlpha (G * 0.28f));
            g.drawLine (tick, 3.0f * S);
            g.setColour (c.withAlpha (G));
            g.drawLine (tick, S);
        }
        else
        {
            g.setColour (pal[11].withAlpha (G));
            g.drawLine (tick, S);
        }
    }

    // 2. Track.
    const float P = r * 0.78f;
    const float L = juce::jmax (size * 0.04f, 3.0f);
    const juce::PathStrokeType stroke (L, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    {
        juce::Path track;
        track.addCentredArc (cx, cy, P, P, 0.0f, startAngle, -startAngle, true);
        g.setColour (pal[12].withAlpha (G));
        g.strokePath (track, stroke);
    }

    // 3. Value arc, from the start (12 o'clock for a bipolar knob) to the value.
    const float arcStart = bipolar ? 0.0f : startAngle;
    if (std::abs (a - arcStart) > 0.005f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, P, P, 0.0f, juce::jmin (a, arcStart), juce::jmax (a, arcStart), true);

        juce::ColourGradient grad (acc[0], cx + P * std::sin (startAngle), cy,
                                   acc[1], cx + P * std::sin (-startAngle), cy, false);
        grad.multiplyOpacity (G * 0.3f);
        g.setGradientFill (grad);
        g.strokePath (arc, juce::PathStrokeType (2.6f * L, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        grad.multiplyOpacity (3.3333333f);
        g.setGradientFill (grad);
        g.strokePath (arc, stroke);
    }

    // 4. Body shadow.
    const float C = r * 0.64f;
    {
        const juce::Point<float> centre (cx, cy + size * 0.03f);
        const float radius = 1.25f * C;
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) (light ? 51 : 178)),
                                                 centre, juce::Colours::transparentBlack,
                                                 centre.translated (radius, 0.0f), true));
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    // 5. Body, lit from the upper left.
    {
        const float gx = cx - C + 0.76f * C;
        const float gy = cy - C + 0.6f * C;
        juce::ColourGradient body (juce::Colour (light ? 0xffffffff : 0xff3a4558).withMultipliedAlpha (G), gx, gy,
                                   juce::Colour (light ? 0xffcfd5e2 : 0xff05070b).withMultipliedAlpha (G),
                                   gx + 1.8f * C, gy + 1.8f * C, true);
        body.addColour (0.5, juce::Colour (light ? 0xfff1f3f8 : 0xff1a2130).withMultipliedAlpha (G));
        g.setGradientFill (body);
        g.fillEllipse (cx - C, cy - C, 2.0f * C, 2.0f * C);

        g.setColour (acc[0].withAlpha ((light ? 0.35f : 0.45f) * (hover ? 1.6f : 1.0f) * G));
        g.drawEllipse (cx - C, cy - C, 2.0f * C, 2.0f * C, 1.5f);
    }

    // 6. Cap.
    {
        const float capR = 0.52f * r;
        g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0xffffffff : 0xff262f42).withMultipliedAlpha (G),
                                                 cx, cy - capR,
                                                 juce::Colour (light ? 0xffe6eaf2 : 0xff090c13).withMultipliedAlpha (G),
                                                 cx, cy + capR, false));
        g.fillEllipse (cx - capR, cy - capR, 2.0f * capR, 2.0f * capR);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 230 : 18)));
        g.drawEllipse (cx - capR, cy - capR, 2.0f * capR, 2.0f * capR, 1.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 230 : 15)));
        g.fillEllipse (cx - 0.3f * r, cy - 0.41f * r, 0.6f * r, 0.16f * r);
    }

    // 7. Pointer.
    g.setColour (juce::Colour (light ? 0xff1a2133 : 0xffffffff).withAlpha (G));
    g.drawLine (juce::Line<float> (onCircle (cx, cy, 0.2f * r, a), onCircle (cx, cy, 0.5f * r, a)),
                juce::jmax (size * 0.045f, 3.0f));

    // 8. Value dot on the track.
    {
        const auto dot = onCircle (cx, cy, P, a);
        const float d = juce::jmax (size * 0.026f, 2.5f);

        g.setColour (acc[1].withAlpha (G * 0.45f));
        g.fillEllipse (dot.x - 2.1f * d, dot.y - 2.1f * d, 4.2f * d, 4.2f * d);

        g.setColour (juce::Colours::white.withAlpha (G));
        g.fillEllipse (dot.x - d, dot.y - d, 2.0f * d, 2.0f * d);

        g.setColour (acc[1].withAlpha (G));
        g.drawEllipse (dot.x - d, dot.y - d, 2.0f * d, 2.0f * d, 1.5f);
    }
}

} // namespace qel
