#include "Gfx.h"

#include "../qel/SharedGfx.h"

#include "BinaryData.h"

namespace veltra::ui
{
Gfx::Gfx()
    : serif (juce::Typeface::createSystemTypefaceFor (BinaryData::LoraRegular_ttf,
                                                       (size_t) BinaryData::LoraRegular_ttfSize)),
      logo (juce::ImageCache::getFromMemory (BinaryData::vorix_logo_png, BinaryData::vorix_logo_pngSize))
{
}

Gfx::~Gfx()
{
    clearSingletonInstance();
}

JUCE_IMPLEMENT_SINGLETON (Gfx)

juce::Font font (float height, int weight)
{
    return qel::font (height, weight);
}

juce::Font serifFont (float height)
{
    const auto& face = Gfx::getInstance()->serif;

    if (face == nullptr)
        return juce::Font (height);

    return juce::Font (face).withHeight (height);
}

float textWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, false);
}

juce::String fromUtf8 (const char* s)
{
    if (s == nullptr)
        return {};

    return juce::String::fromUTF8 (s);
}

} // namespace veltra::ui
