#include "SharedGfx.h"

#include "BinaryData.h"

namespace qel
{
namespace
{
juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Width of the union of the glyph boxes (whitespace included) of the text laid out on one line.
float glyphBoxWidth (const juce::GlyphArrangement& glyphs)
{
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

SharedGfx::SharedGfx()
    : regular (loadTypeface (BinaryData::PoppinsRegular_ttf, BinaryData::PoppinsRegular_ttfSize)),
      medium (loadTypeface (BinaryData::PoppinsMedium_ttf, BinaryData::PoppinsMedium_ttfSize)),
      bold (loadTypeface (BinaryData::PoppinsBold_ttf, BinaryData::PoppinsBold_ttfSize))
{
}

SharedGfx::~SharedGfx()
{
    clearSingletonInstance();
}

JUCE_IMPLEMENT_SINGLETON (SharedGfx)

juce::Typeface::Ptr mediumTypeface()
{
    return SharedGfx::getInstance()->medium;
}

juce::Font font (float height, int weight)
{
    auto* gfx = SharedGfx::getInstance();
    const auto& face = weight == 1 ? gfx->medium : (weight >= 2 ? gfx->bold : gfx->regular);

    if (face == nullptr)
        return juce::Font (height);

    return juce::Font (face).withHeight (height);
}

std::array<juce::Colour, 2>& accent()
{
    static std::array<juce::Colour, 2> pair { juce::Colour (0xff24c9ff), juce::Colour (0xffb46bff) };
    return pair;
}

std::atomic<bool> isLightTheme { false };

const Palette& palette()
{
    static const Palette dark { {
        juce::Colour (0xffe9eef8), juce::Colour (0xff7c879a), juce::Colour (0xff4a5568), juce::Colour (0xff1c2432),
        juce::Colour (0xff10151f), juce::Colour (0xff0a0d14), juce::Colour (0xff05080d), juce::Colour (0x0effffff),
        juce::Colour (0xff1a2230), juce::Colour (0xff0b1018), juce::Colour (0xff070a10), juce::Colour (0xff2b3546),
        juce::Colour (0xff151c28) } };

    static const Palette light { {
        juce::Colour (0xff121826), juce::Colour (0xff667085), juce::Colour (0xff9aa3b5), juce::Colour (0xffd6dce8),
        juce::Colour (0xffffffff), juce::Colour (0xfff5f7fc), juce::Colour (0xfff3f5fa), juce::Colour (0x13141e46),
        juce::Colour (0xffdde2ec), juce::Colour (0xffeef1f7), juce::Colour (0xffe7ebf3), juce::Colour (0xffc6cdda),
        juce::Colour (0xffdfe4ed) } };

    return isLightTheme.load() ? light : dark;
}

float drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   const juce::Font& font, float tracking, int justificationFlags)
{
    juce::GlyphArrangement plain;
    plain.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    const float w = glyphBoxWidth (plain);

    const int n = text.length();
    const float trackedWidth = n >= 2 ? w + (float) (n - 1) * tracking : w;

    float x = area.getX();
    if ((justificationFlags & juce::Justification::horizontallyCentred) != 0)
        x = area.getX() + area.getWidth() / 2.0f - trackedWidth / 2.0f;
    else if ((justificationFlags & juce::Justification::right) != 0)
        x = area.getX() + area.getWidth() - trackedWidth;

    const float y = area.getY() + area.getHeight() / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, x, y, 1.0e10f, false);
    for (int j = 1; j < glyphs.getNumGlyphs(); ++j)
        glyphs.moveRangeOfGlyphs (j, 1, (float) j * tracking, 0.0f);

    glyphs.draw (g, juce::AffineTransform());
    return trackedWidth;
}

} // namespace qel
