#include "NotFiles.h"
#include "processor/UserFolders.h"
#include "qel/LookAndFeel.h"
#include "qel/SharedGfx.h"
#include "qel/Theme.h"
#include "ui/Drawing.h"
#include "ui/Gfx.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Every test starts and ends with the program-start look: theme 0, dark mode, the default accent pair.
class Look : public ::testing::Test
{
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }

    static void restore()
    {
        qel::currentThemeIndex = 0;
        qel::isLightTheme = false;
        qel::accent() = { juce::Colour (0xff24c9ff), juce::Colour (0xffb46bff) };
        themeFile().deleteRecursively();
    }

    // What the editor does when it applies a theme.
    static void applyTheme (int index)
    {
        qel::currentThemeIndex = index;
        const auto& t = qel::getCurrentTheme();
        qel::isLightTheme = t.isLight;
        qel::accent() = { t.colour (22), t.colour (23) };
    }

    static juce::File themeFile() { return veltra::getProductFolder().getChildFile ("tema.txt"); }

    static juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    static bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    static bool isTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
};

// Largest difference of the red, green and blue channels.
int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                            \
    EXPECT_LE (colourDistance ((actual), (expected)), (tolerance))                                 \
        << "got " << (actual).toDisplayString (true) << ", want " << (expected).toDisplayString (true)

juce::Point<float> onCircle (juce::Point<float> c, float radius, float angle)
{
    return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}
} // namespace

//==============================================================================
TEST_F (Look, ThemeTable)
{
    const char* keys[] = { "medianoche", "onix", "borgona", "perla" };
    const char* names[] = { "Medianoche Champ\xc3\xa1n", "\xc3\x93nix Oro Rosa", "Borgo\xc3\xb1" "a", "Perla" };
    for (int i = 0; i < qel::numThemes; ++i)
    {
        EXPECT_STREQ (qel::themes[i].key, keys[i]);
        EXPECT_EQ (juce::String::fromUTF8 (qel::themes[i].displayName), juce::String::fromUTF8 (names[i]));
        EXPECT_EQ (qel::themes[i].isLight, i == 3);
    }

    // A few colours of every theme, first, middle and last roles.
    struct Spot { int index; juce::uint32 colours[4]; };
    const Spot spots[] = {
        { 0, { 0xff1f2532, 0xff242025, 0xff371721, 0xffdadce1 } },
        { 6, { 0xff131720, 0xff171418, 0xff240e14, 0xffd9dce1 } },
        { 17, { 0xfff2ece1, 0xfff0e8ee, 0xfff6e6ea, 0xff1b1f27 } },
        { 22, { 0xffe2c48f, 0xffe29d8f, 0xffdfc592, 0xff646e81 } },
        { 23, { 0xffb8935a, 0xffb86a5a, 0xffb4975e, 0xff4d535c } },
        { 30, { 0xff070a12, 0xff0b090c, 0xff150308, 0xff070a12 } },
        { 44, { 0xff0d1018, 0xff110e11, 0xff1b090e, 0xff0d1018 } },
        { 52, { 0xffe2c48f, 0xffe2a597, 0xffdfc592, 0xffe2c48f } },
        { 53, { 0xfffff6e6, 0xfffdeee8, 0xfffff4e4, 0xfffff6e6 } },
    };
    for (const auto& s : spots)
        for (int t = 0; t < qel::numThemes; ++t)
            EXPECT_EQ (qel::themes[t].colours[s.index], s.colours[t]) << "theme " << t << ", colour " << s.index;
}

TEST_F (Look, CurrentThemeIndexIsClamped)
{
    const std::pair<int, const char*> cases[] = { { -1, "medianoche" }, { 0, "medianoche" }, { 2, "borgona" },
                                                  { 3, "perla" }, { 9, "perla" } };
    for (const auto& [index, key] : cases)
    {
        qel::currentThemeIndex = index;
        EXPECT_STREQ (qel::getCurrentTheme().key, key) << index;
    }
}

TEST_F (Look, ThemeFile)
{
    struct Case { const char* content; int expected; };
    const int start = 2;   // any earlier choice that an unreadable file must keep
    const Case cases[] = {
        { "perla", 3 }, { "  PERLA\r\n", 3 }, { "\tOnix \n", 1 }, { "medianoche", 0 }, { "Borgona", 2 },
        { "perla extra", start }, { "perla\nonix", start }, { "azul", start }, { "", start }, { "   \r\n", start },
        { "borgo\xc3\xb1" "a", start },
    };

    for (const auto& c : cases)
    {
        qel::currentThemeIndex = start;
        ASSERT_TRUE (themeFile().replaceWithText (juce::String::fromUTF8 (c.content), false, false, nullptr));
        qel::loadSavedTheme();
        EXPECT_EQ (qel::currentThemeIndex, c.expected) << "\"" << c.content << "\"";
    }

    themeFile().deleteFile();
    qel::currentThemeIndex = 1;
    qel::loadSavedTheme();
    EXPECT_EQ (qel::currentThemeIndex, 1) << "missing file";

    ASSERT_TRUE (themeFile().createDirectory());
    qel::loadSavedTheme();
    EXPECT_EQ (qel::currentThemeIndex, 1) << "a folder of that name";
}

// The theme file is read only when it is a file of a few bytes of text: anything else keeps the theme.
TEST_F (Look, ThemeFileIsReadOnlyWhenItIsASmallTextFile)
{
    struct Case { const char* what; juce::MemoryBlock bytes; int expected; };
    const int start = 2;
    auto bytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    auto raw = [] (const char* b, size_t n) { return juce::MemoryBlock (b, n); };
    const Case cases[] = {
        { "64 bytes", bytes ("perla" + juce::String::repeatedString (" ", 59)), 3 },
        { "65 bytes", bytes ("perla" + juce::String::repeatedString (" ", 60)), start },
        { "two megabytes", bytes ("perla" + juce::String::repeatedString (" ", 2 << 20)), start },
        { "UTF-8 mark", raw ("\xef\xbb\xbfperla\r\n", 10), 3 },
        { "UTF-16 little-endian", raw ("\xff\xfep\0e\0r\0l\0a\0", 12), 3 },
        { "UTF-16 big-endian", raw ("\xfe\xff\0o\0n\0i\0x", 10), 1 },
        { "UTF-16 cut short", raw ("\xff\xfep\0e\0r\0l\0a", 11), start },
        { "UTF-16 beyond ASCII", raw ("\xff\xfe\xe9\0", 4), start },
        { "lone continuation bytes", raw ("\x80\x80\x80perla", 8), start },
        { "cut-off sequence", raw ("perla\xc3", 6), start },
        { "NUL byte", raw ("perla\0", 6), start },
    };
    for (const auto& c : cases)
    {
        qel::currentThemeIndex = start;
        ASSERT_TRUE (themeFile().replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        qel::loadSavedTheme();
        EXPECT_EQ (qel::currentThemeIndex, c.expected) << c.what;
    }

   #if ! JUCE_WINDOWS
    using namespace veltra::test;
    ASSERT_TRUE (makeFifo (themeFile()));
    qel::currentThemeIndex = start;
    EXPECT_TRUE (returnsWithoutAWriter (themeFile(), [] { qel::loadSavedTheme(); }));
    EXPECT_EQ (qel::currentThemeIndex, start) << "FIFO";

    for (const char* device : { "/dev/zero", "/dev/urandom", "/dev/null" })
    {
        ASSERT_TRUE (makeLink (themeFile(), device));
        qel::loadSavedTheme();
        EXPECT_EQ (qel::currentThemeIndex, start) << device;
    }

    const juce::TemporaryFile elsewhere;
    ASSERT_TRUE (elsewhere.getFile().replaceWithText ("onix"));
    ASSERT_TRUE (makeLink (themeFile(), elsewhere.getFile().getFullPathName()));
    qel::loadSavedTheme();
    EXPECT_EQ (qel::currentThemeIndex, 1) << "a link to a theme file";
   #endif
}

//==============================================================================
TEST_F (Look, DefaultsBeforeAnyTheme)
{
    EXPECT_FALSE (qel::isLightTheme.load());
    EXPECT_EQ (qel::palette()[0], juce::Colour (0xffe9eef8));
    EXPECT_EQ (qel::palette()[12], juce::Colour (0xff151c28));
    EXPECT_EQ (qel::accent()[0], juce::Colour (0xff24c9ff));
    EXPECT_EQ (qel::accent()[1], juce::Colour (0xffb46bff));

    qel::isLightTheme = true;
    EXPECT_EQ (qel::palette()[0], juce::Colour (0xff121826));
    EXPECT_EQ (qel::palette()[7], juce::Colour (0x13141e46));
}

TEST_F (Look, ColourIdsFollowTheThemeInForce)
{
    for (int t = 0; t < qel::numThemes; ++t)
    {
        applyTheme (t);
        qel::qel_default::LookAndFeel laf;
        const auto& theme = qel::themes[t];
        const auto acc = theme.colour (22);
        const bool light = theme.isLight;
        SCOPED_TRACE (theme.key);

        EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (light ? 0xffffffff : 0xff0b1018));
        EXPECT_EQ (laf.findColour (juce::PopupMenu::highlightedBackgroundColourId),
                   acc.withAlpha ((juce::uint8) (light ? 46 : 56)));
        EXPECT_EQ (laf.findColour (juce::PopupMenu::headerTextColourId), juce::Colour (light ? 0xff667085 : 0xff7c879a));
        EXPECT_EQ (laf.findColour (juce::TextEditor::backgroundColourId), juce::Colour (light ? 0xffeef1f7 : 0xff0b1018));
        EXPECT_EQ (laf.findColour (juce::TextEditor::outlineColourId), juce::Colour (light ? 0xffd6dce8 : 0xff1c2432));
        EXPECT_EQ (laf.findColour (juce::TextEditor::focusedOutlineColourId), acc);
        EXPECT_EQ (laf.findColour (juce::TextEditor::highlightColourId), acc.withAlpha ((juce::uint8) 89));
        EXPECT_EQ (laf.findColour (juce::CaretComponent::caretColourId), acc);
        EXPECT_EQ (laf.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffffff));
        EXPECT_EQ (laf.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
        EXPECT_EQ (laf.findColour (juce::AlertWindow::textColourId), juce::Colour (light ? 0xff121826 : 0xffe9eef8));
        EXPECT_EQ (laf.findColour (juce::AlertWindow::outlineColourId), acc);
    }
}

TEST_F (Look, SetupColoursAgainAfterAThemeChange)
{
    qel::qel_default::LookAndFeel laf;
    EXPECT_EQ (laf.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff0b1018));

    applyTheme (3);
    laf.setupColours();
    EXPECT_EQ (laf.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (laf.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff646e81));
}

//==============================================================================
TEST_F (Look, EmbeddedFontsAndLogos)
{
    auto* gfx = qel::SharedGfx::getInstance();
    ASSERT_NE (gfx, nullptr);
    ASSERT_NE (gfx->regular, nullptr);
    ASSERT_NE (gfx->medium, nullptr);
    ASSERT_NE (gfx->bold, nullptr);
    EXPECT_EQ (gfx->regular->getName(), "Poppins");
    EXPECT_EQ (gfx->regular->getStyle(), "Regular");
    EXPECT_EQ (gfx->medium->getName(), "Poppins");
    EXPECT_EQ (gfx->medium->getStyle(), "Medium");
    EXPECT_EQ (gfx->bold->getStyle(), "Bold");
    EXPECT_EQ (qel::mediumTypeface(), gfx->medium);

    const struct { int weight; juce::Typeface* face; } weights[] = {
        { 0, gfx->regular.get() }, { -1, gfx->regular.get() }, { 1, gfx->medium.get() },
        { 2, gfx->bold.get() }, { 7, gfx->bold.get() },
    };
    for (const auto& w : weights)
    {
        const auto f = qel::font (13.0f, w.weight);
        EXPECT_EQ (f.getTypefacePtr().get(), w.face) << "weight " << w.weight;
        EXPECT_FLOAT_EQ (f.getHeight(), 13.0f);
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (f.getHorizontalScale(), 1.0f);
    }
    EXPECT_EQ (veltra::ui::font (9.0f, 1).getTypefacePtr(), gfx->medium);

    auto* ui = veltra::ui::Gfx::getInstance();
    ASSERT_NE (ui, nullptr);
    ASSERT_NE (ui->serif, nullptr);
    EXPECT_EQ (ui->serif->getName(), "Lora");
    EXPECT_EQ (veltra::ui::serifFont (20.0f).getTypefacePtr(), ui->serif);
    EXPECT_EQ (ui->logo.getWidth(), 900);
    EXPECT_EQ (ui->logo.getHeight(), 348);
    EXPECT_TRUE (ui->logo.hasAlphaChannel());
    EXPECT_EQ (ui->logo.getPixelAt (0, 0).getAlpha(), 0);   // transparent background

    const auto maker = juce::ImageCache::getFromMemory (BinaryData::tormik_logo_png, BinaryData::tormik_logo_pngSize);
    EXPECT_EQ (maker.getWidth(), 500);
    EXPECT_EQ (maker.getHeight(), 200);
    EXPECT_TRUE (maker.hasAlphaChannel());
}

TEST_F (Look, SharedGraphicsCanBeCreatedAgain)
{
    qel::SharedGfx::deleteInstance();
    EXPECT_EQ (qel::SharedGfx::getInstanceWithoutCreating(), nullptr);
    auto* again = qel::SharedGfx::getInstance();
    ASSERT_NE (again, nullptr);
    EXPECT_NE (again->regular, nullptr);
}

TEST_F (Look, LookAndFeelFontsArePoppins)
{
    qel::qel_default::LookAndFeel laf;
    auto* gfx = qel::SharedGfx::getInstance();

    EXPECT_EQ (laf.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), gfx->bold);
    EXPECT_EQ (laf.getTypefaceForFont (juce::Font (12.0f)), gfx->regular);

    EXPECT_EQ (laf.getPopupMenuFont().getTypefacePtr(), gfx->regular);
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 14.0f);

    juce::TextButton button ("Save");
    const std::pair<int, float> buttonHeights[] = { { 20, 10.0f }, { 36, 11.52f }, { 60, 13.0f } };
    for (const auto& [h, expected] : buttonHeights)
    {
        const auto f = laf.getTextButtonFont (button, h);
        EXPECT_NEAR (f.getHeight(), expected, 1.0e-4f) << h;
        EXPECT_EQ (f.getTypefacePtr(), gfx->bold);
    }

    juce::Label label;
    label.setSize (100, 20);
    EXPECT_NEAR (laf.getLabelFont (label).getHeight(), 12.0f, 1.0e-4f);
    EXPECT_EQ (laf.getLabelFont (label).getTypefacePtr(), gfx->medium);
    label.setSize (100, 10);
    EXPECT_FLOAT_EQ (laf.getLabelFont (label).getHeight(), 10.0f);

    // The save dialog builds its fonts through these, not through the default look and feel.
    EXPECT_EQ (laf.getAlertWindowTitleFont().getTypefacePtr(), gfx->bold);
    EXPECT_EQ (laf.getAlertWindowMessageFont().getTypefacePtr(), gfx->regular);
    EXPECT_EQ (laf.getAlertWindowFont().getTypefacePtr(), gfx->regular);
}

//==============================================================================
TEST_F (Look, TrackedText)
{
    const auto f = qel::font (20.0f, 2);
    const juce::Rectangle<float> area (10.0f, 0.0f, 200.0f, 40.0f);

    float result = -1.0f;
    auto blank = render (220, 40, [&] (juce::Graphics& g) { g.setColour (juce::Colours::white);
                                                            result = qel::drawTracked (g, {}, area, f, 5.0f, 33); });
    EXPECT_EQ (result, 0.0f);
    EXPECT_TRUE (isTransparent (blank));

    const float plainA = veltra::ui::textWidth ("A", f);
    EXPECT_GT (plainA, 0.0f);
    render (220, 40, [&] (juce::Graphics& g) { result = qel::drawTracked (g, "A", area, f, 5.0f, 33); });
    EXPECT_FLOAT_EQ (result, plainA);

    const float plainAbc = veltra::ui::textWidth ("ABC", f);
    render (220, 40, [&] (juce::Graphics& g) { result = qel::drawTracked (g, "ABC", area, f, 2.0f, 33); });
    EXPECT_NEAR (result, plainAbc + 4.0f, 1.0e-4f);

    // Code points, not bytes: "Ñ" counts once.
    const auto enye = juce::String::fromUTF8 ("\xc3\x91" "A");
    render (220, 40, [&] (juce::Graphics& g) { result = qel::drawTracked (g, enye, area, f, 3.0f, 33); });
    EXPECT_NEAR (result, veltra::ui::textWidth (enye, f) + 3.0f, 1.0e-4f);
}

TEST_F (Look, TrackedTextPlacesEachGlyph)
{
    const auto f = qel::font (24.0f, 2);
    const juce::Rectangle<float> area (20.0f, 0.0f, 200.0f, 40.0f);

    // Leftmost and rightmost inked columns.
    auto inkRange = [] (const juce::Image& image)
    {
        int lo = image.getWidth(), hi = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 128) { lo = juce::jmin (lo, x); hi = juce::jmax (hi, x); }
        return std::pair<int, int> (lo, hi);
    };
    auto draw = [&] (const char* text, float tracking, int flags)
    {
        return render (240, 40, [&] (juce::Graphics& g) { g.setColour (juce::Colours::white);
                                                          qel::drawTracked (g, text, area, f, tracking, flags); });
    };

    // Left-aligned: the first glyph stays, the third moves by twice the tracking.
    const auto plain = inkRange (draw ("III", 0.0f, juce::Justification::left));
    const auto tracked = inkRange (draw ("III", 2.0f, juce::Justification::left));
    EXPECT_EQ (tracked.first, plain.first);
    EXPECT_EQ (tracked.second, plain.second + 4);
    EXPECT_NEAR ((float) plain.first, area.getX(), 4.0f);

    // Centred: the block widens symmetrically.
    const auto centred = inkRange (draw ("III", 0.0f, juce::Justification::centred));
    const auto centredTracked = inkRange (draw ("III", 4.0f, juce::Justification::centred));
    EXPECT_EQ (centredTracked.first, centred.first - 4);
    EXPECT_EQ (centredTracked.second, centred.second + 4);

    // Right-aligned: the block ends at the area's right edge.
    const auto right = inkRange (draw ("III", 2.0f, juce::Justification::right));
    EXPECT_NEAR ((float) right.second, area.getRight(), 4.0f);

    // The vertical flags are ignored: the text sits on the middle of the area.
    EXPECT_TRUE (sameImage (draw ("III", 2.0f, juce::Justification::topLeft),
                            draw ("III", 2.0f, juce::Justification::bottomLeft)));
}

//==============================================================================
TEST_F (Look, PanelAndCardUseTheirThemeColours)
{
    for (int t : { 0, 2, 3 })
    {
        applyTheme (t);
        const auto& theme = qel::getCurrentTheme();
        SCOPED_TRACE (theme.key);

        const juce::Rectangle<float> r (10.0f, 10.0f, 100.0f, 60.0f);
        const auto panel = render (120, 80, [&] (juce::Graphics& g) { veltra::ui::drawPanel (g, r, 8.0f); });
        EXPECT_COLOUR_NEAR (panel.getPixelAt (10, 40), theme.colour (5), 2);              // outline
        EXPECT_COLOUR_NEAR (panel.getPixelAt (60, 13), theme.colour (3), 3);              // top of the gradient
        EXPECT_COLOUR_NEAR (panel.getPixelAt (60, 67), theme.colour (4), 3);              // bottom of the gradient
        EXPECT_EQ (panel.getPixelAt (60, 40).getAlpha(), 255);
        // A light panel casts a faint shadow below itself.
        EXPECT_NEAR (panel.getPixelAt (60, 71).getAlpha(), theme.isLight ? 0x0f : 0, 1);

        const auto card = render (120, 80, [&] (juce::Graphics& g) { veltra::ui::drawCard (g, r, 8.0f); });
        EXPECT_EQ (card.getPixelAt (60, 40), theme.colour (6));                            // fill
        EXPECT_COLOUR_NEAR (card.getPixelAt (10, 40), theme.colour (7), 2);               // outline
        EXPECT_EQ (card.getPixelAt (60, 71).getAlpha(), 0);
    }
}

TEST_F (Look, GlowAndGlowDot)
{
    const auto none = render (100, 100, [] (juce::Graphics& g)
                              { veltra::ui::drawGlow (g, { 30.0f, 30.0f, 40.0f, 40.0f }, 6.0f, juce::Colours::red, 0.0f, 12.0f); });
    EXPECT_TRUE (isTransparent (none));

    // The outermost layer is the faintest; all three overlap inside.
    const auto glow = render (100, 100, [] (juce::Graphics& g)
                              { veltra::ui::drawGlow (g, { 30.0f, 30.0f, 40.0f, 40.0f }, 6.0f, juce::Colours::red, 1.0f, 12.0f); });
    const int outer = glow.getPixelAt (50, 19).getAlpha();    // only layer 3 (o = 12)
    const int middle = glow.getPixelAt (50, 23).getAlpha();   // layers 3 and 2 (o = 8)
    const int inner = glow.getPixelAt (50, 40).getAlpha();    // all three
    EXPECT_NEAR (outer, juce::roundToInt (0.22f / 3.0f * 255.0f), 1);
    EXPECT_GT (middle, outer);
    EXPECT_GT (inner, middle);
    EXPECT_EQ (glow.getPixelAt (50, 17).getAlpha(), 0);

    const auto dot = render (100, 100, [] (juce::Graphics& g)
                             { veltra::ui::drawGlowDot (g, { 50.0f, 50.0f }, 5.0f, juce::Colours::cyan, 0.0f); });
    EXPECT_EQ (dot.getPixelAt (50, 50), juce::Colours::cyan);
    EXPECT_EQ (dot.getPixelAt (50, 58).getAlpha(), 0);

    const auto halo = render (100, 100, [] (juce::Graphics& g)
                              { veltra::ui::drawGlowDot (g, { 50.0f, 50.0f }, 5.0f, juce::Colours::cyan, 1.0f); });
    EXPECT_EQ (halo.getPixelAt (50, 50), juce::Colours::cyan);
    EXPECT_GT (halo.getPixelAt (50, 58).getAlpha(), 0);
    EXPECT_EQ (halo.getPixelAt (50, 67).getAlpha(), 0);   // beyond 3.2 radii
}

TEST_F (Look, RingHalves)
{
    const auto front = veltra::ui::ringHalfPath (2.0f, { 100.0f, 50.0f }, false);
    const auto back = veltra::ui::ringHalfPath (2.0f, { 100.0f, 50.0f }, true);

    // Both halves span the tilted long axis, 40 units either side of the centre; the near half lies below it.
    juce::Path::Iterator it (front);
    std::vector<juce::Point<float>> points;
    while (it.next())
        points.emplace_back (it.x1, it.y1);
    ASSERT_EQ (points.size(), 41u);
    EXPECT_NEAR (points.front().getDistanceFrom ({ 100.0f, 50.0f }), 40.0f, 1.0e-3f);
    EXPECT_NEAR (points.front().x, 100.0f + 40.0f * std::cos (-0.38397247f), 1.0e-3f);
    EXPECT_NEAR (points.front().y, 50.0f + 40.0f * std::sin (-0.38397247f), 1.0e-3f);
    EXPECT_GT (front.getBounds().getBottom(), back.getBounds().getBottom());
    EXPECT_LT (back.getBounds().getY(), front.getBounds().getY());
}

//==============================================================================
namespace
{
// Pixels of the knob drawn into a 200 x 200 image (r = 97, track radius 75.66).
struct KnobShot
{
    juce::Image image;
    juce::Point<float> centre { 100.0f, 100.0f };
    float r = 97.0f;

    KnobShot (float proportion, bool bipolar, bool enabled = true, int w = 200, int h = 200)
        : image (juce::Image::ARGB, w, h, true)
    {
        juce::Graphics g (image);
        qel::drawKnob (g, image.getBounds().toFloat(), proportion, bipolar, false, enabled);
        centre = image.getBounds().toFloat().getCentre();
        r = (float) juce::jmin (w, h) / 2.0f - 3.0f;
    }

    juce::Colour track (float angleDegrees) const
    {
        return pixelAt (image, onCircle (centre, r * 0.78f, juce::degreesToRadians (angleDegrees)));
    }

    juce::Colour tick (float t) const
    {
        return pixelAt (image, onCircle (centre, r * 0.94f, t * 4.712389f - 2.3561945f));
    }

    // Separate ticks met along the tick ring.
    int countTicks() const
    {
        int runs = 0;
        bool inside = false;
        for (int i = -50; i <= 2750; ++i)
        {
            const float angle = juce::degreesToRadians (-135.0f + (float) i * 0.1f);
            const bool ink = pixelAt (image, onCircle (centre, r * 0.95f, angle)).getAlpha() > 60;
            runs += (ink && ! inside) ? 1 : 0;
            inside = ink;
        }
        return runs;
    }
};
} // namespace

TEST_F (Look, KnobValueArcAndTicks)
{
    const auto& acc = qel::accent();
    const auto track = qel::palette()[12];
    const auto idleTick = qel::palette()[11];

    // Unipolar at 0: no value arc, only the first tick lit.
    KnobShot zero (0.0f, false);
    EXPECT_COLOUR_NEAR (zero.track (0.0f), track, 2);
    EXPECT_COLOUR_NEAR (zero.track (90.0f), track, 2);
    EXPECT_COLOUR_NEAR (zero.tick (0.0f), acc[0], 8);
    EXPECT_COLOUR_NEAR (zero.tick (0.5f), idleTick, 2);
    EXPECT_COLOUR_NEAR (zero.tick (1.0f), idleTick, 2);

    // Unipolar at 1: every tick lit, arc over the whole track.
    KnobShot full (1.0f, false);
    EXPECT_GT (colourDistance (full.track (0.0f), track), 60);
    EXPECT_COLOUR_NEAR (full.tick (0.5f), acc[0].interpolatedWith (acc[1], 0.5f), 8);
    EXPECT_COLOUR_NEAR (full.tick (1.0f), acc[1], 8);

    // Bipolar at the middle: no arc, only the centre tick.
    KnobShot centre (0.5f, true);
    EXPECT_COLOUR_NEAR (centre.track (-45.0f), track, 2);
    EXPECT_COLOUR_NEAR (centre.track (45.0f), track, 2);
    EXPECT_COLOUR_NEAR (centre.tick (0.5f), acc[0].interpolatedWith (acc[1], 0.5f), 8);
    EXPECT_COLOUR_NEAR (centre.tick (0.25f), idleTick, 2);

    // Bipolar at 0.25: ticks from 0.25 to 0.5 and the arc from the value to 12 o'clock.
    KnobShot low (0.25f, true);
    EXPECT_GT (colourDistance (low.track (-45.0f), track), 60);
    EXPECT_COLOUR_NEAR (low.track (45.0f), track, 2);
    EXPECT_COLOUR_NEAR (low.track (-100.0f), track, 2);
    EXPECT_COLOUR_NEAR (low.tick (0.25f), acc[0].interpolatedWith (acc[1], 0.25f), 8);
    EXPECT_COLOUR_NEAR (low.tick (0.4f), acc[0].interpolatedWith (acc[1], 0.4f), 8);
    EXPECT_COLOUR_NEAR (low.tick (0.0f), idleTick, 2);
    EXPECT_COLOUR_NEAR (low.tick (0.6f), idleTick, 2);
}

TEST_F (Look, KnobTickCountFollowsItsSize)
{
    EXPECT_EQ (KnobShot (0.0f, false, true, 151, 200).countTicks(), 41);
    EXPECT_EQ (KnobShot (0.0f, false, true, 150, 150).countTicks(), 27);

    KnobShot tiny (0.5f, false, true, 9, 40);
    EXPECT_TRUE (isTransparent (tiny.image));
}

TEST_F (Look, DisabledKnobIsDimmed)
{
    KnobShot on (0.0f, false, true);
    KnobShot off (0.0f, false, false);
    EXPECT_EQ (on.track (0.0f).getAlpha(), 255);
    EXPECT_NEAR (off.track (0.0f).getAlpha(), 115, 1);
    EXPECT_NEAR (off.tick (0.5f).getAlpha(), 115, 1);
}

TEST_F (Look, SliderDrawsThroughTheKnob)
{
    qel::qel_default::LookAndFeel laf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (120, 120);

    auto viaSlider = [&] (float pos)
    {
        return render (120, 120, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 120, 120, pos, 0.0f, 1.0f, slider); });
    };
    auto direct = [&] (float pos, bool bipolar, bool enabled)
    {
        return render (120, 120, [&] (juce::Graphics& g) { qel::drawKnob (g, { 0.0f, 0.0f, 120.0f, 120.0f }, pos, bipolar, false, enabled); });
    };

    EXPECT_TRUE (sameImage (viaSlider (0.3f), direct (0.3f, false, true)));

    // The key alone makes it bipolar, whatever its value.
    slider.getProperties().set ("bipolar", false);
    EXPECT_TRUE (sameImage (viaSlider (0.3f), direct (0.3f, true, true)));
    EXPECT_FALSE (sameImage (viaSlider (0.3f), direct (0.3f, false, true)));

    slider.setEnabled (false);
    EXPECT_TRUE (sameImage (viaSlider (0.3f), direct (0.3f, true, false)));
}

TEST_F (Look, TextButtons)
{
    qel::qel_default::LookAndFeel laf;
    juce::TextButton button ("OK");
    button.setSize (120, 36);

    auto background = [&] (bool highlighted, bool down)
    {
        return render (120, 36, [&] (juce::Graphics& g)
                       { laf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down); });
    };

    // Ordinary: field fill and outline; pressing changes nothing.
    const auto plain = background (false, false);
    EXPECT_EQ (plain.getPixelAt (60, 18), qel::palette()[9]);
    EXPECT_COLOUR_NEAR (plain.getPixelAt (60, 0), qel::palette()[3], 3);   // outline, outside the fill
    EXPECT_TRUE (sameImage (plain, background (false, true)));
    EXPECT_EQ (background (true, false).getPixelAt (60, 18), qel::palette()[9].interpolatedWith (qel::accent()[0], 0.08f));

    button.getProperties().set ("dark", 0);
    EXPECT_EQ (background (false, false).getPixelAt (60, 18), juce::Colour (0xff0b1018));
    button.getProperties().remove ("dark");

    // Toggled on: primary, the gradient from accent 0 to accent 1, darker while down.
    button.setToggleState (true, juce::dontSendNotification);
    const auto primary = background (false, false);
    EXPECT_COLOUR_NEAR (primary.getPixelAt (60, 18), qel::accent()[0].interpolatedWith (qel::accent()[1], 0.5f), 4);
    const auto pressed = background (false, true);
    EXPECT_LT (pressed.getPixelAt (60, 18).getBrightness(), primary.getPixelAt (60, 18).getBrightness());

    // "primary" needs a true value.
    button.setToggleState (false, juce::dontSendNotification);
    button.getProperties().set ("primary", false);
    EXPECT_TRUE (sameImage (background (false, false), plain));
    button.getProperties().set ("primary", true);
    EXPECT_TRUE (sameImage (background (false, false), primary));

    // Labels: white on a primary button, palette text otherwise.
    auto labelColour = [&]
    {
        const auto image = render (120, 36, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, false, false); });
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    return image.getPixelAt (x, y);
        return juce::Colour();
    };
    EXPECT_EQ (labelColour(), juce::Colours::white);
    button.getProperties().remove ("primary");
    EXPECT_EQ (labelColour(), qel::palette()[0]);
}

TEST_F (Look, PopupMenuBackground)
{
    qel::qel_default::LookAndFeel laf;
    const auto image = render (80, 60, [&] (juce::Graphics& g) { laf.drawPopupMenuBackground (g, 80, 60); });
    EXPECT_EQ (image.getPixelAt (40, 30), juce::Colour (0xff0b1018));
    EXPECT_COLOUR_NEAR (image.getPixelAt (0, 30),
                        juce::Colour (0xff0b1018).overlaidWith (qel::accent()[0].withAlpha ((juce::uint8) 0x80)), 2);
}
