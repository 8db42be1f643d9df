#include "ToggleRow.h"

#include "DragRule.h"
#include "Gfx.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
ToggleRow::ToggleRow (VeltraProcessor& p, const juce::String& id, const juce::String& title,
                      const juce::String& text, std::function<juce::Colour()> accentFn)
    : processor (&p), paramId (id), label (title), description (text), accent (std::move (accentFn))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ToggleRow::~ToggleRow() = default;

bool ToggleRow::isParamOn() const
{
    return processor->getParam (paramId) > 0.5f;
}

void ToggleRow::mouseUp (const juce::MouseEvent& e)
{
    if (releaseEndsDrag (e))
        return;

    processor->setParam (paramId, isParamOn() ? 0.0f : 1.0f);
    repaint();
}

void ToggleRow::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool on = isParamOn();

    drawText (g, label, { 0.0f, 1.0f, w - 50.0f, 16.0f }, qel::font (11.0f, 0), theme.colour (17),
              juce::Justification::centredLeft);
    drawText (g, description, { 0.0f, 16.0f, w - 50.0f, 13.0f }, qel::font (9.5f, 0), theme.colour (19),
              juce::Justification::centredLeft);

    const float x = w - 32.0f;
    const auto accentColour = on && accent ? accent() : theme.colour (22);

    g.setColour (on ? theme.colour (6).interpolatedWith (accentColour, 0.35f) : theme.colour (6));
    g.fillRoundedRectangle (x, 8.0f, 32.0f, 18.0f, 9.0f);

    g.setColour (on ? accentColour : theme.colour (11));
    g.drawRoundedRectangle (x + 0.5f, 8.5f, 31.0f, 17.0f, 9.0f, 1.0f);

    g.setColour (on ? juce::Colours::white : theme.colour (34));
    g.fillEllipse (on ? x + 17.0f : x + 3.0f, 11.0f, 12.0f, 12.0f);

    if (showDivider)
    {
        g.setColour (theme.colour (35));
        g.fillRect (0.0f, h - 1.0f, w, 1.0f);
    }
}

} // namespace veltra::ui
