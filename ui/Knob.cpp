#include "Knob.h"

#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "ValueText.h"
#include "../processor/ParamTable.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
constexpr float startAngle = -2.3561945f;   // -135 degrees from twelve o'clock
constexpr float sweepAngle = 4.712389f;     // 270 degrees

// Angles run clockwise from twelve o'clock.
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void radialLine (juce::Graphics& g, float cx, float cy, float angle, float r0, float r1, float thickness)
{
    g.drawLine (juce::Line<float> (onCircle (cx, cy, r0, angle), onCircle (cx, cy, r1, angle)), thickness);
}

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path p;
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return p;
}

void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

Knob::Knob (VeltraProcessor& p, const juce::String& id, float size, std::function<juce::Colour()> accentFn)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      processor (p),
      paramId (id),
      dialSize (size),
      accent (std::move (accentFn)),
      spec (findParamSpec (id))
{
    if (auto* param = processor.apvts.getParameter (paramId))
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*param, *this, &processor.undoManager);

        const auto& range = param->getNormalisableRange();
        const float normalisedDefault = juce::jlimit (0.0f, 1.0f, param->getDefaultValue());
        const float v = range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault));
        setDoubleClickReturnValue (true, (double) v, juce::ModifierKeys::altModifier);
    }

    setMouseDragSensitivity (220);
    setPopupDisplayEnabled (false, false, nullptr, 2000);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    bipolar = spec != nullptr && spec->minValue < 0.0f && spec->maxValue > 0.0f;
}

Knob::~Knob() = default;

void Knob::startedDragging()
{
    // Grabbing the millisecond time means free time: the note sync goes off first, as its own step.
    if (paramId == "dly_ms")
        processor.setParam ("dly_sync", 0.0f);
}

void Knob::stoppedDragging()
{
    // The tree takes the parameter's new value only on its own timer. A wheel turn is over in an instant,
    // so without writing it now the next knob's gesture would open its undo step first and the two values
    // would land together in that one.
    processor.apvts.copyState();
}

void Knob::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const bool light = qel::isLightTheme.load();
    const auto accentColour = accent ? accent() : theme.colour (22);

    const float w = (float) getWidth();
    const float cx = w / 2.0f;
    const float cy = dialSize / 2.0f;
    const float R = dialSize / 2.0f - 5.0f;
    const float C = 0.66f * R;
    const float p = (float) valueToProportionOfLength (getValue());
    const float a = startAngle + p * sweepAngle;

    const juce::PathStrokeType roundStroke (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Ticks
    g.setColour (theme.colour (36));
    for (int i = 0; i <= 10; ++i)
        radialLine (g, cx, cy, startAngle + (float) i * sweepAngle / 10.0f, R + 1.0f, R + 4.0f, 1.0f);

    // Track
    g.setColour (theme.colour (42));
    g.strokePath (arc (cx, cy, R - 3.0f, startAngle, -startAngle), roundStroke);

    // Value arc
    const float s = bipolar ? 0.0f : startAngle;
    if (std::abs (a - s) > 0.01f)
    {
        const auto valueArc = arc (cx, cy, R - 3.0f, juce::jmin (a, s), juce::jmax (a, s));
        const std::pair<float, juce::Colour> layers[] = {
            { 7.0f, accentColour.withAlpha ((juce::uint8) 46) },
            { 4.6f, accentColour.withAlpha ((juce::uint8) 76) },
            { 2.6f, accentColour }
        };
        for (const auto& [width, colour] : layers)
        {
            g.setColour (colour);
            g.strokePath (valueArc, juce::PathStrokeType (width, juce::PathStrokeType::curved,
                                                          juce::PathStrokeType::rounded));
        }
    }

    // Cap: shadow, ring, body
    g.setColour (juce::Colours::black.withAlpha (light ? 0.16f : 0.5f));
    fillCircle (g, cx, cy + 3.0f, C + 2.0f);

    g.setColour (theme.colour (43));
    fillCircle (g, cx, cy, C + 2.0f);

    juce::ColourGradient body (theme.colour (37), cx, cy - 0.55f * C, theme.colour (39), cx, cy + 1.3f * C, true);
    body.addColour (0.5, theme.colour (38));
    g.setGradientFill (body);
    fillCircle (g, cx, cy, C);

    // Grip
    g.setColour (juce::Colours::black.withAlpha (light ? 0.12f : 0.35f));
    for (int j = 0; j < 48; ++j)
        radialLine (g, cx, cy, (float) j * juce::MathConstants<float>::twoPi / 48.0f, C - 1.0f, C + 1.4f, 0.8f);

    // Cap top and rim
    const float top = 0.8f * C;
    g.setGradientFill (juce::ColourGradient (theme.colour (40), cx, cy - top, theme.colour (41), cx, cy + top, false));
    fillCircle (g, cx, cy, top);

    g.setColour (theme.colour (22).withAlpha (isMouseOverOrDragging() ? 0.8f : 0.5f));
    g.drawEllipse (cx - top, cy - top, 2.0f * top, 2.0f * top, 1.0f);

    // Pointer
    g.setColour (accentColour);
    radialLine (g, cx, cy, a, 0.45f * C, 0.86f * C, 2.4f);

    // Label and value
    const juce::String label = spec != nullptr ? fromUtf8 (spec->label) : juce::String();
    drawText (g, label, { 0.0f, dialSize + 1.0f, w, 15.0f }, qel::font (dialSize >= 100.0f ? 11.0f : 10.5f, 1),
              theme.colour (18), juce::Justification::centred);

    if (spec != nullptr)
        drawText (g, formatParamValue (processor, *spec, (float) getValue()), { 0.0f, dialSize + 16.0f, w, 15.0f },
                  qel::font (11.0f, 1), theme.colour (17), juce::Justification::centred);
}

} // namespace veltra::ui
