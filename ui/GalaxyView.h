#pragma once

#include "PixelLayer.h"
#include "TurnedBlend.h"
#include "../processor/VeltraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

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

    // Draws what lies behind the view, in the view's units: the view covers all of its area but its rounded
    // corners, and tells the renderer so, which then paints nothing of its parent under it. Without it the
    // corners stay as they were.
    std::function<void (juce::Graphics&)> paintBehind;

    // Asks for a repaint of what moved since the picture was last drawn, after the content advanced the
    // animation: the planets, the disk once its rim has turned by a pixel, the core when its glow changed,
    // the tempo when it changed; the whole view while the orbits change.
    void repaintMoved();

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
    OpaqueBlocks diskBlocks;   // where the disk holds anything
    float cacheScale = -1.0f;
    int cacheTheme = -1;
    double orbitTime = 0.0;
    double diskAngle = 0.0;
    float energy = 0.0f;
    float orbitRadius[numModules];

    // Reach of the disk's particles from its centre in disk units, and of the core's glow in view units.
    static constexpr float diskReach = 393.0f;
    static constexpr float coreReach = 144.0f;

private:
    // Pixels per design unit on the display: the component transforms times the window's display scale.
    float pixelScale() const;

    void buildStarfield (int W, int H, float s, bool light, juce::Colour sky, juce::Colour nebula);
    void buildVignette (int W, int H, float s);
    void buildDisk (float s, juce::Colour armColour);

    // The modules in chain order, each with whether it is heard and, if so, the orbit radius its planet
    // heads for.
    struct OrbitSlot
    {
        int module;
        bool heard;
        float target;
    };
    std::array<OrbitSlot, numModules> orbitSlots() const;
    juce::Rectangle<float> orbitBounds (float radius) const;
    juce::Point<float> onOrbit (float radius, double angle) const;
    double planetAngle (int module, float radius) const;

    juce::Point<float> viewCentre() const;
    void clipToRoundedView (juce::Graphics& g) const;
    juce::Rectangle<float> diskArea() const;
    juce::Rectangle<float> coreArea() const;
    juce::Rectangle<float> planetArea (int module, float orbit, bool isSelected, float size);
    float sizeFromLevel (int module, bool isSelected) const;
    float labelWidth (int module, bool isSelected);
    static juce::int64 coreKey (float energy);
    static int areaGap (float pixelsPerUnit);
    // Draws the sky or the vignette over the whole view at this pixel scale.
    void drawOverView (juce::Graphics& g, const juce::Image& image, float scale) const;
    void paintSky (juce::Graphics& g, float scale);
    void paintCore (juce::Graphics& g, float energy);
    void updateUnder (juce::Rectangle<float> area);
    void paintDialAndVignette (juce::Graphics& g, float scale);
    void findClearOverlay();

    // The steps of repaintMoved: the areas of the planets, unless an orbit changes (then false, and the whole
    // view is to be repainted), then those of the disk or the core once they have turned or changed enough.
    bool addRestingPlanets (std::vector<juce::Rectangle<float>>& moved);
    void addTurnedBackground (std::vector<juce::Rectangle<float>>& moved);

    // The steps of a paint, in order: the layers brought up to date, the parent's corners, the planets with
    // their orbits, the texts.
    void refreshLayers (const PixelLayer::Grid& grid, float scale);
    void paintCorners (juce::Graphics& g);
    juce::RectangleList<int> orbitPieces (juce::Graphics& g, float pixelsPerUnit) const;
    void paintPlanets (juce::Graphics& g, const juce::RectangleList<int>& pieces, bool paintsWhole);
    void paintOrbitLine (juce::Graphics& g, const juce::RectangleList<int>& pieces, int module, float radius,
                         bool isSelected, juce::Colour colour);
    void paintPlanet (juce::Graphics& g, int module, float radius, bool isSelected, juce::Colour colour);
    void paintTexts (juce::Graphics& g);

    // What the last paint showed: the disk's angle and the energy of its core (they follow the animation
    // only when the tick repaints the disk or the core, or the view is painted whole), the angle and energy
    // the under layer holds, each planet's area, the tempo and the selection.
    PixelLayer skyLayer, coreLayer, underLayer, overlayLayer;
    PixelLayer::Grid skyGrid;
    float coreEnergy = -1.0f;
    bool layersCurrent = false;
    double drawnDiskAngle = 0.0, underAngle = 0.0;
    float drawnEnergy = 0.0f, underEnergy = 0.0f;
    juce::Rectangle<float> drawnPlanets[numModules];
    float planetSize[numModules];         // as the last tick or whole paint found it from the module's level
    float labelWidths[numModules][2];     // of each planet's label, unselected and selected
    juce::String drawnTempo;
    int drawnSelected = -1;

    // The areas the last ticks asked to repaint, apart from one another: within each the orbit lines are
    // filled on their own, so that the renderer traces them over that area only, not over the span of all.
    juce::RectangleList<int> askedAreas;

    // Where the dial and vignette layer holds nothing (the vignette is clear near the centre, the dial lies
    // further out): drawing it there would change no pixel.
    juce::RectangleList<int> overlayClear;

    struct OrbitLines
    {
        float radius = -1.0f;
        bool selected = false;
        float scale = 0.0f;
        juce::Path wide, thin;   // the line (the halo for the selected orbit) and the selected orbit's line
    };
    OrbitLines orbitLines[numModules];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalaxyView)
};

} // namespace veltra::ui
