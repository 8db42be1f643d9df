/*
 * Paints the content's background and meters. Everything still is rendered once into a pixel layer
 * and reused until the pixel grid or a key no longer matches. The key covers theme index, light
 * mode, preset name, A/B slot, advanced-panel visibility and logo validity. Each paint copies that
 * layer back and draws only the live meter bars over it. The galaxy view reuses the same layer
 * behind itself without bars. The meter cards are cached with empty bars, and meterFraction maps a
 * linear level to bar height on a -60 to 0 dB scale.
 */
#include "Content.h"

#include "Drawing.h"
#include "Gfx.h"
#include "Icons.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

#include "BinaryData.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
juce::Colour themeColour (int index)
{
    return qel::getCurrentTheme().colour (index);
}

// Linear search by name, so a user preset sharing a factory name gets the factory caption.
bool isFactoryName (const PresetManager& presets, const juce::String& name)
{
    for (const auto& preset : presets.factoryPresets)
        if (preset.name == name)
            return true;
    return false;
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
}

void outlineCircle (juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness)
{
    g.drawEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter, thickness);
}
} // namespace

Content::BackgroundKey Content::currentBackgroundKey() const
{
    // Logo validity is part of the key because paintHeader loads the logo during a build, so a
    // later successful load changes the key.
    return { qel::currentThemeIndex, qel::isLightTheme.load(), processor.presets.currentPresetName, processor.abSlot,
             advancedPanel.isVisible(), qel::SharedGfx::getInstance()->logo.isValid() };
}

bool Content::BackgroundKey::operator== (const BackgroundKey& o) const
{
    return theme == o.theme && light == o.light && presetName == o.presetName && abSlot == o.abSlot
           && advanced == o.advanced && logo == o.logo;
}

void Content::paint (juce::Graphics& g)
{
    paintBackground (g, true);
}

void Content::paintBackground (juce::Graphics& g, bool withMeters)
{
    // Everything but the meters' bars changes only with the theme, the preset name, the A/B slot and the
    // advanced panel: it is kept at the screen's pixels and copied back, and the bars are drawn over it.
    // The galaxy view has it drawn behind its rounded corners too.
    const auto grid = PixelLayer::gridFor (*this, g);
    // A changed grid, such as a new display scale, or any differing key field forces a rebuild.
    // The key is read after building so it reflects the logo state the build left.
    if (! background.isValidFor (grid) || ! (currentBackgroundKey() == backgroundKey))
    {
        background.build (grid, getLocalBounds().toFloat(), [this] (juce::Graphics& lg) { paintStill (lg); });
        backgroundKey = currentBackgroundKey();
    }
    background.draw (g);

    if (withMeters)
    {
        drawMeterBars (g, inputMeterArea.toFloat(), processor.inputLevels[0].load(), processor.inputLevels[1].load());
        drawMeterBars (g, outputMeterArea.toFloat(), processor.outputLevels[0].load(), processor.outputLevels[1].load());
    }
}

void Content::paintStill (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (themeColour (0), 0.0f, 0.0f, themeColour (1), 0.0f, 700.0f, false));
    g.fillAll();

    paintHeader (g);
    paintPresetBar (g);
    paintAbSwitch (g);

    drawPanel (g, { 12.0f, 70.0f, 232.0f, 618.0f }, 12.0f);

    // The advanced panel's bounds (256, 70, 932, 502) cover both of these panels, so they are only
    // drawn when it is hidden.
    if (! advancedPanel.isVisible())
    {
        drawPanel (g, { 256.0f, 70.0f, 576.0f, 502.0f }, 12.0f);
        drawPanel (g, { 844.0f, 70.0f, 344.0f, 502.0f }, 12.0f);
        g.setColour (themeColour (29));
        g.drawRoundedRectangle ({ 262.5f, 76.5f, 563.0f, 489.0f }, 14.0f, 1.0f);
        g.setColour (themeColour (31));
        g.drawRoundedRectangle ({ 264.5f, 78.5f, 559.0f, 485.0f }, 13.0f, 3.0f);
    }

    drawPanel (g, { 256.0f, 584.0f, 932.0f, 104.0f }, 12.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        // The text box is centred on (272, 636), the pivot, so it turns in place and reads bottom
        // to top.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 272.0f, 636.0f));
        g.setColour (themeColour (19));
        qel::drawTracked (g, "MASTER", { 232.0f, 629.0f, 80.0f, 14.0f }, qel::font (10.0f, 0), 2.0f,
                          juce::Justification::centred);
    }

    // Zero levels leave the cached cards without bars; live bars are drawn over them in
    // paintBackground.
    drawMeter (g, inputMeterArea.toFloat(), "Entrada", 0.0f, 0.0f);
    drawMeter (g, outputMeterArea.toFloat(), "Salida", 0.0f, 0.0f);
}

void Content::paintHeader (juce::Graphics& g)
{
    const auto highlight = themeColour (22);
    // Transparent at both ends and 55% opaque at the middle, so the top hairline fades out toward
    // the edges.
    juce::ColourGradient top (highlight.withAlpha (0.0f), 40.0f, 0.0f, highlight.withAlpha (0.0f), 1160.0f, 0.0f, false);
    top.addColour (0.5, highlight.withAlpha (0.55f));
    g.setGradientFill (top);
    g.fillRect (juce::Rectangle<float> (40.0f, 0.0f, 1120.0f, 1.0f));

    g.setColour (themeColour (8));
    g.fillRect (juce::Rectangle<float> (0.0f, 58.0f, 1200.0f, 1.0f));

    auto* gfx = qel::SharedGfx::getInstance();
    // Loaded at most once into the shared graphics, then reused by every later build.
    if (! gfx->logo.isValid())
        gfx->logo = juce::ImageCache::getFromMemory (BinaryData::tormik_logo_png, BinaryData::tormik_logo_pngSize);

    const auto& logo = gfx->logo;
    if (logo.isValid() && logo.getWidth() > 0)
    {
        // Keeps the aspect ratio at 96 px wide and centres vertically on y 29: a 200 x 100 logo
        // gets h = 48 and a top edge of 5.
        const float h = 96.0f * (float) logo.getHeight() / (float) logo.getWidth();
        const juce::Rectangle<float> target (20.0f, 29.0f - h / 2.0f, 96.0f, h);

        if (qel::isLightTheme.load())
        {
            g.setColour (juce::Colour (0xff2a2f3a));
            // With the final true, only the logo's alpha is used, filled with the fixed dark
            // colour set just above; the dark theme draws its own colours at 92% opacity.
            g.drawImage (logo, target, juce::RectanglePlacement::centred, true);
        }
        else
        {
            g.setOpacity (0.92f);
            g.drawImage (logo, target, juce::RectanglePlacement::centred);
            g.setOpacity (1.0f);
        }
    }

    g.setColour (themeColour (9));
    g.fillRect (juce::Rectangle<float> (132.0f, 16.0f, 1.0f, 26.0f));

    paintEmblem (g);
    paintTitle (g);

    g.setColour (themeColour (28));
    qel::drawTracked (g, "MULTI-FX ENGINE", { 199.0f, 35.0f, 220.0f, 10.0f }, qel::font (7.5f, 1), 3.5f,
                      juce::Justification::centredLeft);
}

void Content::paintEmblem (juce::Graphics& g)
{
    const juce::Point<float> centre (166.0f, 29.0f);
    const juce::ColourGradient emblem (themeColour (24), 146.0f, 9.0f, themeColour (23), 186.0f, 49.0f, false);
    const juce::PathStrokeType ringStroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The two ring halves bracket the disc layers: one at 55% opacity before them, the other after
    // at full strength, so the disc sits between them.
    g.setGradientFill (emblem);
    g.setOpacity (0.55f);
    g.strokePath (ringHalfPath (1.0f, centre, true), ringStroke);
    g.setOpacity (1.0f);

    g.setColour (themeColour (22).withAlpha (0.25f));
    fillCircle (g, centre, 23.0f);
    g.setColour (juce::Colour (0xff05060a));
    fillCircle (g, centre, 19.0f);
    g.setGradientFill (emblem);
    outlineCircle (g, centre, 19.0f, 1.6f);
    g.setColour (themeColour (22).withAlpha (0.45f));
    outlineCircle (g, centre, 10.0f, 0.6f);

    g.setGradientFill (emblem);
    g.strokePath (ringHalfPath (1.0f, centre, false),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float a = -0.38397247f;
    // Rotates the offset (13.6, 5.5) by angle a about the centre; the glow amount is zero in the
    // light theme.
    const juce::Point<float> dot (centre.x + 13.6f * std::cos (a) - 5.5f * std::sin (a),
                                  centre.y + 13.6f * std::sin (a) + 5.5f * std::cos (a));
    drawGlowDot (g, dot, 2.6f, themeColour (24), qel::isLightTheme.load() ? 0.0f : 0.8f);
}

void Content::paintTitle (juce::Graphics& g)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (qel::font (16.0f, 2), "VELTRA NIMBO", 199.0f, 30.0f);
    // Glyph i moves right by 3.6 * i, spreading the letters evenly without changing the first
    // one's position.
    for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
        glyphs.moveRangeOfGlyphs (i, 1, 3.6f * (float) i, 0.0f);

    juce::Path title;
    glyphs.createPath (title);

    // In the dark theme, four faint copies offset by 1 px form a halo under the title.
    if (! qel::isLightTheme.load())
    {
        g.setColour (themeColour (22).withAlpha (0.1f));
        for (auto offset : { juce::Point<float> (-1.0f, 0.0f), juce::Point<float> (0.0f, -1.0f),
                             juce::Point<float> (1.0f, 0.0f), juce::Point<float> (0.0f, 1.0f) })
            g.fillPath (title, juce::AffineTransform::translation (offset));
    }

    g.setGradientFill (juce::ColourGradient (themeColour (24), 0.0f, 17.0f, themeColour (23), 0.0f, 31.0f, false));
    g.fillPath (title);
}

void Content::paintPresetBar (juce::Graphics& g)
{
    drawCard (g, { 450.0f, 11.0f, 300.0f, 34.0f }, 10.0f);
    // The icons lie inside mouseUp's step zones, x below 476 and above 724.
    drawIcon (g, 7, { 458.0f, 22.0f, 12.0f, 12.0f }, themeColour (18));
    drawIcon (g, 8, { 730.0f, 22.0f, 12.0f, 12.0f }, themeColour (18));

    const auto name = processor.presets.currentPresetName;
    drawText (g, name, { 476.0f, 15.0f, 248.0f, 16.0f }, qel::font (13.0f, 2), themeColour (17),
              juce::Justification::centred);
    drawText (g,
              isFactoryName (processor.presets, name) ? juce::String::fromUTF8 ("De f\xc3\xa1" "brica \xc2\xb7 por VORIX")
                                                      : juce::String ("Mi preset"),
              { 476.0f, 31.0f, 248.0f, 11.0f }, qel::font (9.5f, 0), themeColour (18), juce::Justification::centred);
}

void Content::paintAbSwitch (juce::Graphics& g)
{
    const bool light = qel::isLightTheme.load();
    drawCard (g, { 934.0f, 14.0f, 62.0f, 30.0f }, 8.0f);

    for (int i = 0; i < 2; ++i)
    {
        // Halves start at 935 and 966, 29 wide, lining up with mouseUp's split at x 965.
        const juce::Rectangle<float> half (935.0f + 31.0f * (float) i, 15.0f, 29.0f, 28.0f);
        auto letter = themeColour (18);

        if (i == processor.abSlot)
        {
            g.setColour (light ? themeColour (32) : themeColour (32).brighter (0.05f));
            g.fillRoundedRectangle (half, 7.0f);
            g.setColour (themeColour (11));
            g.drawRoundedRectangle (half, 7.0f, 1.0f);
            letter = themeColour (light ? 17 : 22);
        }

        drawText (g, i == 0 ? "A" : "B", half, qel::font (11.0f, 2), letter, juce::Justification::centred);
    }
}

float Content::meterFraction (float level)
{
    // Zero, negative, NaN and infinite levels draw no bar.
    if (! (level > 0.0f) || ! std::isfinite (level))
        return 0.0f;
    // Level 0.1 gives -20 dB and a fraction of 40 / 60, about 0.667. Level 0.001 or less gives 0,
    // and level 2 (+6 dB) is clamped to 1.
    const float dB = juce::jmax (-60.0f, 20.0f * std::log10 (level));
    return juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
}

void Content::drawMeter (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, float left, float right)
{
    drawCard (g, r, 9.0f);
    drawText (g, label, { r.getX() + 10.0f, r.getY() + 5.0f, 70.0f, 13.0f }, qel::font (9.5f, 0), themeColour (18),
              juce::Justification::centredLeft);
    drawMeterBars (g, r, left, right);
}

void Content::drawMeterBars (juce::Graphics& g, juce::Rectangle<float> r, float left, float right)
{
    // For an 84 x 70 card, bars span 38 px of height and are 29.5 px wide, at x + 10 and x + 44.5
    // with a 5 px gap.
    const float top = r.getY() + 22.0f;
    const float bottom = r.getY() + r.getHeight() - 10.0f;
    const float full = bottom - top;
    const float width = (r.getWidth() - 20.0f - 5.0f) / 2.0f;

    // The gradient runs from bottom to top over the full span, so a short bar shows only the lower
    // colours.
    juce::ColourGradient fill (themeColour (49), 0.0f, bottom, themeColour (51), 0.0f, top, false);
    fill.addColour (0.7, themeColour (50));

    for (int i = 0; i < 2; ++i)
    {
        const float height = full * meterFraction (i == 0 ? left : right);
        if (height <= 0.0f)
            continue;
        g.setGradientFill (fill);
        g.fillRoundedRectangle ({ r.getX() + 10.0f + (float) i * (width + 5.0f), bottom - height, width, height }, 2.0f);
    }
}

} // namespace veltra::ui
