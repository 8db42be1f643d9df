#pragma once

#include "AdvancedPanel.h"
#include "Button.h"
#include "ChainView.h"
#include "GalaxyView.h"
#include "Knob.h"
#include "PixelLayer.h"
#include "SidePanel.h"
#include "../processor/VeltraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace veltra::ui
{
// The whole interface in its fixed 1200 x 700 design: chain, galaxy and panels, the header with the
// preset bar, A/B and icon buttons, and the master section. The editor scales it and drives tick.
class Content : public juce::Component
{
public:
    Content (VeltraProcessor& processor, std::function<void()> onThemeChanged);
    ~Content() override;

    // Makes the module the selected one in every view.
    void select (int module);
    // Rebuilds the panels for the selected module and repaints everything.
    void refresh();
    // One step of 1/30 s: animations, meters, and repaints after a change in the processor.
    void tick();
    static constexpr double tickSeconds = 1.0 / 30.0;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    // One level meter card with its label and two bars.
    void drawMeter (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, float left, float right);

    // Height of a meter bar of full height for a level: nothing at -60 dB or below (and for any level
    // that is not a positive finite number), everything at 0 dB and above.
    static float meterFraction (float level);

    static inline const juce::Rectangle<int> inputMeterArea { 286, 601, 84, 70 };
    static inline const juce::Rectangle<int> outputMeterArea { 990, 601, 84, 70 };

    // The change check's hash of the normalised parameter values in the processor's order.
    float parameterHash() const;

    VeltraProcessor& processor;
    std::function<void()> onThemeChanged;

    ChainView chainView;
    GalaxyView galaxyView;
    SidePanel sidePanel;
    AdvancedPanel advancedPanel;
    Button initButton { 1, 1, {} };
    Button presetsButton { 1, 2, {} };
    Button undoButton { 0, 3, {} };
    Button settingsButton { 0, 4, {} };
    Button bypassButton { 5, 0, "Bypass" };
    Button panicButton { 4, 0, juce::String::fromUTF8 ("P\xc3\xa1nico") };
    std::vector<std::unique_ptr<Knob>> masterKnobs;

    int selectedModule = 3;
    float lastParamHash = -1.0f;
    juce::String lastPresetName;
    VeltraProcessor::ChainOrder lastChainOrder {};

private:
    // What the cached background shows besides the theme's fixed drawing.
    struct BackgroundKey
    {
        int theme = -1;
        bool light = false;
        juce::String presetName;
        int abSlot = -1;
        bool advanced = false, logo = false;

        bool operator== (const BackgroundKey& other) const;
    };

    BackgroundKey currentBackgroundKey() const;
    void paintBackground (juce::Graphics& g, bool withMeters);
    void paintStill (juce::Graphics& g);
    void drawMeterBars (juce::Graphics& g, juce::Rectangle<float> r, float left, float right);
    void repaintMeters();

    void openPresetsMenu (juce::Component* anchor);
    void repaintTree (juce::Component& c);
    void repaintOnChange();
    void paintHeader (juce::Graphics& g);
    void paintEmblem (juce::Graphics& g);
    void paintTitle (juce::Graphics& g);
    void paintPresetBar (juce::Graphics& g);
    void paintAbSwitch (juce::Graphics& g);

    PixelLayer background;
    BackgroundKey backgroundKey;
    // The bar fractions the meters were last asked to show, input and output, left and right.
    float shownMeters[2][2] = { { -1.0f, -1.0f }, { -1.0f, -1.0f } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

} // namespace veltra::ui
