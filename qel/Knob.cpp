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
// What every step of a knob's drawing shares: its centre and radii, the value's angle, the theme's colours
// and the dimming of a disabled knob.
struct KnobFace
{
    float size, cx, cy, r;
    float a;            // the value's angle
    float G;            // opacity: 1, or less for a disabled knob
    float P, L;         // the track's radius and line width
    bool light;
    const std::array<juce::Colour, 2>& acc;
    const Palette& pal;
};

void drawTicks (juce::Graphics& g, const KnobFace& k, float proportion, bool bipolar)
{
    const bool large = k.size > 150.0f;
    const int numTicks = large ? 40 : 26;
    const float S = large ? 2.6f : 1.8f;
    for (int i = 0; i <= numTicks; ++i)
    {
        const float t = (float) i / (float) numTicks;
        const float angle = t * sweepAngle + startAngle;
        const float inner = k.r * (i % 5 == 0 ? 0.86f : 0.9f);
        const juce::Line<float> tick (onCircle (k.cx, k.cy, inner, angle), onCircle (k.cx, k.cy, k.r * 0.98f, angle));

        if (isTickActive (t, proportion, bipolar))
        {
            const auto c = k.acc[0].interpolatedWith (k.acc[1], t);
            g.setColour (c.withAlpha (k.G * 0.28f));
            g.drawLine (tick, 3.0f * S);
            g.setColour (c.withAlpha (k.G));
            g.drawLine (tick, S);
        }
        else
        {
            g.setColour (k.pal[11].withAlpha (k.G));
            g.drawLine (tick, S);
        }
    }
}

juce::PathStrokeType trackStroke (const KnobFace& k)
{
    return { k.L, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void drawTrack (juce::Graphics& g, const KnobFace& k)
{
    juce::Path track;
    track.addCentredArc (k.cx, k.cy, k.P, k.P, 0.0f, startAngle, -startAngle, true);
    g.setColour (k.pal[12].withAlpha (k.G));
    g.strokePath (track, trackStroke (k));
}

// From the start (12 o'clock for a bipolar knob) to the value: a wide glow, then the line itself.
void drawValueArc (juce::Graphics& g, const KnobFace& k, bool bipolar)
{
    const float arcStart = bipolar ? 0.0f : startAngle;
    if (std::abs (k.a - arcStart) <= 0.005f)
        return;

    juce::Path arc;
    arc.addCentredArc (k.cx, k.cy, k.P, k.P, 0.0f, juce::jmin (k.a, arcStart), juce::jmax (k.a, arcStart), true);

    juce::ColourGradient grad (k.acc[0], k.cx + k.P * std::sin (startAngle), k.cy,
                               k.acc[1], k.cx + k.P * std::sin (-startAngle), k.cy, false);
    grad.multiplyOpacity (k.G * 0.3f);
    g.setGradientFill (grad);
    g.strokePath (arc, juce::PathStrokeType (2.6f * k.L, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    grad.multiplyOpacity (3.3333333f);
    g.setGradientFill (grad);
    g.strokePath (arc, trackStroke (k));
}

// The body's shadow, then the body, lit from the upper left, with its accent rim.
void drawBody (juce::Graphics& g, const KnobFace& k, bool hover)
{
    const float C = k.r * 0.64f;
    {
        const juce::Point<float> centre (k.cx, k.cy + k.size * 0.03f);
        const float radius = 1.25f * C;
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) (k.light ? 51 : 178)),
                                                 centre, juce::Colours::transparentBlack,
                                                 centre.translated (radius, 0.0f), true));
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    const float gx = k.cx - C + 0.76f * C;
    const float gy = k.cy - C + 0.6f * C;
    juce::ColourGradient body (juce::Colour (k.light ? 0xffffffff : 0xff3a4558).withMultipliedAlpha (k.G), gx, gy,
                               juce::Colour (k.light ? 0xffcfd5e2 : 0xff05070b).withMultipliedAlpha (k.G),
                               gx + 1.8f * C, gy + 1.8f * C, true);
    body.addColour (0.5, juce::Colour (k.light ? 0xfff1f3f8 : 0xff1a2130).withMultipliedAlpha (k.G));
    g.setGradientFill (body);
    g.fillEllipse (k.cx - C, k.cy - C, 2.0f * C, 2.0f * C);

    g.setColour (k.acc[0].withAlpha ((k.light ? 0.35f : 0.45f) * (hover ? 1.6f : 1.0f) * k.G));
    g.drawEllipse (k.cx - C, k.cy - C, 2.0f * C, 2.0f * C, 1.5f);
}

void drawCap (juce::Graphics& g, const KnobFace& k)
{
    const float capR = 0.52f * k.r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (k.light ? 0xffffffff : 0xff262f42).withMultipliedAlpha (k.G),
                                             k.cx, k.cy - capR,
                                             juce::Colour (k.light ? 0xffe6eaf2 : 0xff090c13).withMultipliedAlpha (k.G),
                                             k.cx, k.cy + capR, false));
    g.fillEllipse (k.cx - capR, k.cy - capR, 2.0f * capR, 2.0f * capR);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (k.light ? 230 : 18)));
    g.drawEllipse (k.cx - capR, k.cy - capR, 2.0f * capR, 2.0f * capR, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (k.light ? 230 : 15)));
    g.fillEllipse (k.cx - 0.3f * k.r, k.cy - 0.41f * k.r, 0.6f * k.r, 0.16f * k.r);
}

void drawPointer (juce::Graphics& g, const KnobFace& k)
{
    g.setColour (juce::Colour (k.light ? 0xff1a2133 : 0xffffffff).withAlpha (k.G));
    g.drawLine (juce::Line<float> (onCircle (k.cx, k.cy, 0.2f * k.r, k.a), onCircle (k.cx, k.cy, 0.5f * k.r, k.a)),
                juce::jmax (k.size * 0.045f, 3.0f));
}

// The value's dot on the track: a glow, a white dot and its accent ring.
void drawValueDot (juce::Graphics& g, const KnobFace& k)
{
    const auto dot = onCircle (k.cx, k.cy, k.P, k.a);
    const float d = juce::jmax (k.size * 0.026f, 2.5f);

    g.setColour (k.acc[1].withAlpha (k.G * 0.45f));
    g.fillEllipse (dot.x - 2.1f * d, dot.y - 2.1f * d, 4.2f * d, 4.2f * d);

    g.setColour (juce::Colours::white.withAlpha (k.G));
    g.fillEllipse (dot.x - d, dot.y - d, 2.0f * d, 2.0f * d);

    g.setColour (k.acc[1].withAlpha (k.G));
    g.drawEllipse (dot.x - d, dot.y - d, 2.0f * d, 2.0f * d, 1.5f);
}
} // namespace

void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion,
               bool bipolar, bool hover, bool enabled)
{
    const float size = juce::jmin (bounds.getWidth(), bounds.getHeight());
    if (size < 10.0f)
        return;

    const float r = size / 2.0f - 3.0f;
    const KnobFace knob { size, bounds.getCentreX(), bounds.getCentreY(), r,
                          proportion * sweepAngle + startAngle,
                          enabled ? 1.0f : 0.45f,
                          r * 0.78f, juce::jmax (size * 0.04f, 3.0f),
                          isLightTheme.load(), accent(), palette() };

    drawTicks (g, knob, proportion, bipolar);
    drawTrack (g, knob);
    drawValueArc (g, knob, bipolar);
    drawBody (g, knob, hover);
    drawCap (g, knob);
    drawPointer (g, knob);
    drawValueDot (g, knob);
}

} // namespace qel
