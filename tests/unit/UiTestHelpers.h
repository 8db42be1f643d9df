#pragma once

#include "TestHelpers.h"
#include "qel/SharedGfx.h"
#include "qel/Theme.h"
#include "ui/Gfx.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace veltra::test
{
// A mouse event for a component that lives in no window.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 bool dragged = false, int clicks = 1,
                                 juce::Optional<juce::Point<float>> downAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downAt.hasValue() ? *downAt : position, now, clicks, dragged);
}

inline void click (juce::Component& c, float x, float y)
{
    const auto e = mouseAt (c, { x, y });
    c.mouseDown (e);
    c.mouseUp (e);
}

// A press at `from` and its release at `to`, `heldSeconds` later, each stamped as JUCE stamps them: the
// release says "dragged" once the pointer went 4 pixels away or the press lasted over 300 ms.
inline void pressAndRelease (juce::Component& c, juce::Point<float> from, juce::Point<float> to, double heldSeconds)
{
    const auto pressed = juce::Time::getCurrentTime();
    const auto released = pressed + juce::RelativeTime::seconds (heldSeconds);
    const bool dragged = from.getDistanceFrom (to) >= 4.0f || heldSeconds > 0.3;
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto left = juce::ModifierKeys::leftButtonModifier;

    c.mouseDown (juce::MouseEvent (source, from, left, pressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                   pressed, from, pressed, 1, false));
    c.mouseUp (juce::MouseEvent (source, to, {}, pressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                 released, from, pressed, 1, dragged));
}

// Writes pending parameter values into the tree (as the tree's timer would), so undo steps are complete.
inline void flush (VeltraProcessor& p)
{
    p.apvts.copyState();
}

inline int undoSteps (VeltraProcessor& p)
{
    flush (p);
    return p.undoManager.getUndoDescriptions().size();
}

// Settles test set-up values and starts with an empty undo history.
inline void startHistory (VeltraProcessor& p)
{
    flush (p);
    p.undoManager.clearUndoHistory();
}

// Selects a theme the way the editor applies one.
inline void useTheme (int index)
{
    qel::currentThemeIndex = index;
    const auto& theme = qel::getCurrentTheme();
    qel::isLightTheme = theme.isLight;
    qel::accent()[0] = theme.colour (22);
    qel::accent()[1] = theme.colour (23);
}

// Puts the process-wide theme state back as it was, so other suites see what they expect.
struct ThemeGuard
{
    int index = qel::currentThemeIndex;
    bool light = qel::isLightTheme.load();
    std::array<juce::Colour, 2> accents = qel::accent();

    ~ThemeGuard()
    {
        qel::currentThemeIndex = index;
        qel::isLightTheme = light;
        qel::accent() = accents;
    }
};

inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// A software renderer that notes the typeface of every glyph it draws, as resolved at that moment.
struct GlyphFaceRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    explicit GlyphFaceRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        faces.add (getFont().getTypefacePtr());
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    juce::Array<juce::Typeface::Ptr> faces;
};

// The faces compiled into the product: Poppins Regular, Medium and Bold, and Lora Regular.
inline juce::Array<juce::Typeface::Ptr> embeddedFaces()
{
    auto* gfx = qel::SharedGfx::getInstance();
    return { gfx->regular, gfx->medium, gfx->bold, ui::Gfx::getInstance()->serif };
}

// "family style" of each recorded face that is not an embedded one, once each.
inline juce::StringArray foreignFaces (const juce::Array<juce::Typeface::Ptr>& faces)
{
    const auto allowed = embeddedFaces();
    juce::StringArray others;
    for (const auto& face : faces)
        if (! allowed.contains (face))
            others.addIfNotAlreadyThere (face == nullptr ? juce::String ("no face")
                                                         : "\"" + face->getName() + "\" " + face->getStyle());
    return others;
}

inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue());
}

// Where render tests also keep their pictures for a look by eye: the folder VELTRA_UI_SNAPSHOTS names, if any.
inline juce::File snapshotFolder()
{
    if (const char* dir = std::getenv ("VELTRA_UI_SNAPSHOTS"))
        return juce::File (dir);
    return {};
}

inline void savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace veltra::test
