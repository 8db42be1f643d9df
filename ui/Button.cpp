#include "Button.h"

#include "DragRule.h"
#include "Drawing.h"
#include "Gfx.h"
#include "Icons.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
namespace
{
juce::Rectangle<float> centredBox (float d, float e, float side)
{
    return { (d - side) / 2.0f + 0.5f, (e - side) / 2.0f + 0.5f, side, side };
}
} // namespace

Button::Button (int k, int i, juce::String caption)
    : kind (k), icon (i), text (std::move (caption))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Button::~Button() = default;

int Button::glowReach() const
{
    // The outermost glow layer lies the spread out from the frame's half-unit inset; one more unit
    // holds its anti-aliased edge.
    switch (kind)
    {
        case 0: case 1: case 4: return 0;
        case 3:                 return 10;   // spread 9
        default:                return 8;    // spread 7, while on
    }
}

void Button::setFrameWithGlowRoom (juce::Rectangle<int> frame)
{
    glowRoom = glowReach();
    setBounds (frame.expanded (glowRoom));
}

juce::Rectangle<int> Button::getFrameBounds() const
{
    return getBounds().reduced (glowRoom);
}

bool Button::hitTest (int x, int y)
{
    return frameArea().contains (x, y);
}

void Button::mouseUp (const juce::MouseEvent& e)
{
    repaint();

    if (releaseEndsDrag (e))
        return;

    const auto frame = frameArea();
    const auto at = e.getPosition() - frame.getPosition();
    if (at.x >= 0 && at.x < frame.getWidth() && at.y >= 0 && at.y < frame.getHeight() && onClick)
        onClick();
}

void Button::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const auto frame = frameArea();
    g.setOrigin (frame.getPosition());   // everything below is drawn relative to the frame
    const float d = juce::jmax ((float) frame.getWidth() - 1.0f, 0.0f);
    const float e = juce::jmax ((float) frame.getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> r (0.5f, 0.5f, d, e);
    const bool hovered = isMouseOver (true);
    const bool pressed = isMouseButtonDown();

    switch (kind)
    {
        case 0:
            if (hovered)
            {
                g.setColour (theme.colour (10));
                g.fillRoundedRectangle (r, 9.0f);
            }
            drawIcon (g, icon, centredBox (d, e, 15.0f), theme.colour (21).withAlpha (hovered ? 1.0f : 0.85f));
            break;

        case 1:
            drawCard (g, r, 9.0f);
            drawIcon (g, icon, centredBox (d, e, 15.0f), theme.colour (hovered ? 17 : 21));
            break;

        case 3:
            paintAccentLook (g, r, d, e, hovered);
            break;

        case 4:
        {
            auto fill = theme.colour (47);
            if (pressed)
                fill = fill.brighter (0.2f);
            else if (hovered)
                fill = fill.brighter (0.1f);
            g.setColour (fill);
            g.fillRoundedRectangle (r, 9.0f);
            g.setColour (theme.colour (48));
            g.drawRoundedRectangle (r, 9.0f, 1.0f);
            drawText (g, text, r, qel::font (11.0f, 2), theme.colour (46), juce::Justification::centred);
            break;
        }

        default:
            paintDefaultLook (g, r, d, e, hovered);
            break;
    }
}

void Button::paintAccentLook (juce::Graphics& g, juce::Rectangle<float> r, float d, float e, bool hovered)
{
    const auto& theme = qel::getCurrentTheme();
    const auto a = accent ? accent() : theme.colour (22);

    drawGlow (g, r, 10.0f, a, hovered ? 0.9f : 0.6f, 9.0f);

    g.setGradientFill (juce::ColourGradient (theme.colour (12).interpolatedWith (a, 0.22f), 0.0f, 0.5f,
                                             theme.colour (13).interpolatedWith (a, 0.1f), 0.0f, e + 0.5f, false));
    g.fillRoundedRectangle (r, 10.0f);

    g.setColour (a.withAlpha ((juce::uint8) 191));
    g.drawRoundedRectangle (r, 10.0f, 1.0f);

    const auto font = qel::font (12.0f, 2);
    const float W = textWidth (text, font) + (icon != 0 ? 24.0f : 0.0f);
    float x0 = d / 2.0f + 0.5f - W / 2.0f;

    if (icon != 0)
    {
        drawIcon (g, icon, { x0, e / 2.0f + 0.5f - 7.5f, 15.0f, 15.0f }, a);
        x0 += 24.0f;
    }

    drawText (g, text, { x0, 0.5f, W, e }, font,
              qel::isLightTheme.load() ? theme.colour (17) : juce::Colour (0xfff6f3ee),
              juce::Justification::centredLeft);
}

void Button::paintDefaultLook (juce::Graphics& g, juce::Rectangle<float> r, float d, float e, bool hovered)
{
    const auto& theme = qel::getCurrentTheme();
    const auto b = theme.colour (22);
    const bool on = isOn && isOn();

    if (on)
    {
        drawGlow (g, r, 9.0f, b, 0.7f, 7.0f);
        g.setColour (theme.colour (32).interpolatedWith (b, 0.22f));
        g.fillRoundedRectangle (r, 9.0f);
        g.setColour (b);
    }
    else
    {
        g.setColour (hovered ? theme.colour (32).brighter (0.06f) : theme.colour (32));
        g.fillRoundedRectangle (r, 9.0f);
        g.setColour (theme.colour (5));
    }
    g.drawRoundedRectangle (r, 9.0f, 1.0f);

    if (icon != 0 && text.isNotEmpty())
    {
        const auto font = qel::font (10.5f, 0);
        const float W = textWidth (text, font) + 20.0f;
        const float x0 = d / 2.0f + 0.5f - W / 2.0f;
        drawIcon (g, icon, { x0, e / 2.0f + 0.5f - 6.5f, 13.0f, 13.0f }, theme.colour (20));
        drawText (g, text, { x0 + 20.0f, 0.5f, W, e }, font, theme.colour (20), juce::Justification::centredLeft);
    }
    else
    {
        const auto colour = on ? theme.colour (qel::isLightTheme.load() ? 17 : 24) : theme.colour (33);
        drawText (g, text, r, qel::font (11.0f, 2), colour, juce::Justification::centred);
    }
}

} // namespace veltra::ui
