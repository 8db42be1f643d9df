#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qel
{
// The rotary knob of the stock sliders: ticks, track, value arc, body, cap, pointer and value dot.
// Bounds smaller than 10 units draw nothing.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion,
               bool bipolar, bool hover, bool enabled);

namespace qel_default
{
// The editor's look: colours from the current palette and accents, Poppins everywhere, own knobs and buttons.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override = default;

    // Sets the stock components' colour ids; called again after every theme change.
    void setupColours();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    // The save dialog's title, message, field and buttons would otherwise fall back to the default
    // look and feel's system font: JUCE resolves a font without a typeface there, not here.
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    // The stock header emboldens the menu font, which drops its typeface, and JUCE then looks "Poppins Bold"
    // up among the system fonts (asking the default look and feel, not this one); Poppins Bold is given here.
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace qel_default
} // namespace qel
