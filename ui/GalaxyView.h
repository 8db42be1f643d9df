#pragma once

#include "../processor/VeltraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
// The turning galaxy in the centre of the editor with one planet per heard module, in chain order from the
// inside out. Only displays: clicks pass through. The content advances the animation members every tick.
class GalaxyView : public juce::Component
{
public:
    explicit GalaxyView (VeltraProcessor& processor);
    ~GalaxyView() override;

    void paint (juce::Graphics& g) override;

    // Builds the sky, the vignette and the disk for this pixel scale and the current theme.
    void rebuildCache (float scale);

    // Stars in a sky of W x H pixels; the product is taken in 64 bits, it passes 2^31 above a scale of about 2.17.
    static int starCount (int pixelWidth, int pixelHeight);

    // The tempo as shown in the header: rounded to the nearest integer.
    static juce::String tempoText (double bpm);

    int selected = 3;
    VeltraProcessor& processor;
    juce::Image starfield;
    juce::Image vignette;
    juce::Image disk;
    float cacheScale = -1.0f;
    int cacheTheme = -1;
    double orbitTime = 0.0;
    double diskAngle = 0.0;
    float energy = 0.0f;
    float orbitRadius[numModules];

private:
    // Pixels per design unit on the display: the component transforms times the window's display scale.
    float pixelScale() const;

    void buildStarfield (int W, int H, float s, bool light, juce::Colour sky, juce::Colour nebula);
    void buildVignette (int W, int H, float s);
    void buildDisk (float s, juce::Colour armColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalaxyView)
};

} // namespace veltra::ui
