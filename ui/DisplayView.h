#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VeltraProcessor;

namespace veltra::ui
{
// Live picture of what the shown module's settings do, with a title and a value summary; in Motion's
// step mode a click toggles a step and a drag paints that value over further steps.
class DisplayView : public juce::Component
{
public:
    explicit DisplayView (VeltraProcessor& processor);
    ~DisplayView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Whether the picture moves on its own, so that each tick must repaint it: the pictures that follow
    // `time`, and the Motion steps whenever the current step has changed since the last call.
    bool changesEveryTick();

    struct HeaderTexts
    {
        juce::String title, value;
    };

    // The title and value text of the module shown (any index but 0..8 shows Noise).
    HeaderTexts headerTexts() const;

    int moduleIndex = 3;     // the veltra::ModuleId shown
    double time = 0.0;       // animation time in seconds
    int lastStep = -1;       // Motion step last written by a click or drag
    int shownStep = -1;      // Motion step the step picture was last repainted for
    float paintValue = 1.0f; // value a click chose and a drag writes
    VeltraProcessor& processor;

private:
    // Raw value of the parameter, 0 when there is none.
    float paramValue (const juce::String& name) const;
    float rounded (const juce::String& name) const;

    void editStep (const juce::MouseEvent& e, bool isDrag);

    void drawHeader (juce::Graphics& g, const juce::String& title, const juce::String& value);
    static void strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness);
    void drawFilterCurve (juce::Graphics& g, juce::Rectangle<float> plot, float cutoff, juce::Colour colour,
                          float thickness, bool filled);

    void drawSaturate (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawOrbit (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawWarp (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawDelay (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawReverb (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawNova (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawFilter (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawMotion (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawFocus (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);
    void drawNoise (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour c);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayView)
};

} // namespace veltra::ui
