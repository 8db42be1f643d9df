#include "LookAndFeel.h"

#include "SharedGfx.h"

namespace qel::qel_default
{
namespace
{
bool isPrimary (const juce::Button& button)
{
    return (bool) button.getProperties().getWithDefault ("primary", false) || button.getToggleState();
}

bool isDark (const juce::Button& button)
{
    return button.getProperties().contains ("dark");
}
} // namespace

LookAndFeel::LookAndFeel()
{
    setupColours();
}

void LookAndFeel::setupColours()
{
    const auto& pal = palette();
    const auto& acc = accent();
    const bool light = isLightTheme.load();
    const juce::Colour windowFill (light ? 0xffffffff : 0xff0b1018);

    setColour (juce::PopupMenu::backgroundColourId, windowFill);
    setColour (juce::PopupMenu::textColourId, pal[0]);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, acc[0].withAlpha ((juce::uint8) (light ? 46 : 56)));
    setColour (juce::PopupMenu::highlightedTextColourId, pal[0]);
    setColour (juce::PopupMenu::headerTextColourId, pal[1]);
    setColour (juce::Label::textColourId, pal[0]);
    setColour (juce::TextEditor::textColourId, pal[0]);
    setColour (juce::TextEditor::backgroundColourId, pal[9]);
    setColour (juce::TextEditor::outlineColourId, pal[3]);
    setColour (juce::TextEditor::focusedOutlineColourId, acc[0]);
    setColour (juce::TextEditor::highlightColourId, acc[0].withAlpha ((juce::uint8) 89));
    setColour (juce::CaretComponent::caretColourId, acc[0]);
    setColour (juce::TextButton::textColourOffId, pal[0]);
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::AlertWindow::backgroundColourId, windowFill);
    setColour (juce::AlertWindow::textColourId, pal[0]);
    setColour (juce::AlertWindow::outlineColourId, acc[0]);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& f)
{
    auto* gfx = SharedGfx::getInstance();
    return f.isBold() ? gfx->bold : gfx->regular;
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const juce::Rectangle<float> body (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    const auto& acc = accent();

    if (isPrimary (button))
    {
        g.setColour (acc[0].withAlpha ((juce::uint8) (highlighted ? 115 : 76)));
        g.fillRoundedRectangle (-2.0f, -2.0f, juce::jmax (w + 4.0f, 0.0f), juce::jmax (h + 4.0f, 0.0f), 12.0f);

        auto from = acc[0];
        auto to = acc[1];
        if (down)
        {
            from = from.darker (0.2f);
            to = to.darker (0.2f);
        }
        g.setGradientFill (juce::ColourGradient (from, 1.0f, 1.0f, to, w - 1.0f, h - 1.0f, false));
        g.fillRoundedRectangle (body, 10.0f);
        return;
    }

    const bool dark = isDark (button);
    auto fill = dark ? juce::Colour (0xff0b1018) : palette()[9];
    if (highlighted)
        fill = fill.interpolatedWith (acc[0], 0.08f);

    g.setColour (fill);
    g.fillRoundedRectangle (body, 10.0f);

    if (highlighted)
        g.setColour (acc[0].withAlpha ((juce::uint8) 153));
    else
        g.setColour (dark ? juce::Colour (0xff2c3444) : palette()[3]);
    g.drawRoundedRectangle (body, 10.0f, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return font (juce::jlimit (10.0f, 13.0f, (float) buttonHeight * 0.32f), 2);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool white = isPrimary (button) || isDark (button);
    g.setColour (white ? juce::Colour (0xffffffff) : palette()[0]);

    const auto f = getTextButtonFont (button, button.getHeight());
    drawTracked (g, button.getButtonText(),
                 juce::Rectangle<float> (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight()),
                 f, 2.2f, juce::Justification::centred);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return font (16.5f, 2);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return font (15.0f, 0);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return font (12.0f, 0);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (accent()[0].withAlpha ((juce::uint8) 0x80));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    // JUCE's own placement: from 12 in, on the bottom of the upper four fifths of the row.
    g.setFont (font (getPopupMenuFont().getHeight(), 2));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font (14.0f, 0);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return font (juce::jlimit (10.0f, 14.0f, (float) label.getHeight() * 0.6f), 1);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider& slider)
{
    drawKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPos,
              slider.getProperties().contains ("bipolar"),
              slider.isMouseOverOrDragging (true),
              slider.isEnabled());
}

} // namespace qel::qel_default
