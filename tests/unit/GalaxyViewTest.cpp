#include "UiTestHelpers.h"

#include "ui/GalaxyView.h"
#include "ui/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace veltra;
using namespace veltra::test;

namespace
{
using Order = VeltraProcessor::ChainOrder;

struct GalaxyViewTest : ::testing::Test
{
    VeltraProcessor p;
    ThemeGuard themeGuard;
    ui::GalaxyView view { p };

    void SetUp() override
    {
        useTheme (0);
        setAllModules (p, false);
        p.setChainOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
        view.setBounds (0, 0, 556, 482);
    }

    void only (std::initializer_list<int> modules)
    {
        setAllModules (p, false);
        for (int m : modules)
            setRaw (p, moduleOnParamId (m), 1.0f);
    }

    // Paints at the given pixel scale, as a window at that display scale would.
    static juce::Image renderAt (ui::GalaxyView& v, float scale)
    {
        v.setTransform (juce::AffineTransform::scale (scale));
        juce::Image image (juce::Image::ARGB, juce::roundToInt (556 * scale), juce::roundToInt (482 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        v.paintEntireComponent (g, false);
        v.setTransform ({});
        return image;
    }

    juce::Image renderAt (float scale) { return renderAt (view, scale); }

    std::unique_ptr<ui::GalaxyView> freshView()
    {
        auto v = std::make_unique<ui::GalaxyView> (p);
        v->setBounds (view.getBounds());
        return v;
    }
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

TEST (GalaxyStars, CountFollowsThePixelAreaWithoutOverflow)
{
    struct Case { int w, h, stars; };
    const Case cases[] = {
        { 556, 482, 425 },      // scale 1
        { 1112, 964, 1700 },    // scale 2
        { 1223, 1060, 2055 },   // scale 2.2: the product passes 2^31
        { 1390, 1205, 2656 },   // scale 2.5, the largest the view builds
        { 0, 482, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ui::GalaxyView::starCount (c.w, c.h), c.stars) << c.w << " x " << c.h;
}

TEST (GalaxyTempo, TextRoundsToTheNearestInteger)
{
    EXPECT_EQ (ui::GalaxyView::tempoText (97.6), "98");
    EXPECT_EQ (ui::GalaxyView::tempoText (97.4), "97");
    EXPECT_EQ (ui::GalaxyView::tempoText (120.0), "120");
    EXPECT_EQ (ui::GalaxyView::tempoText (299.9), "300");
}

TEST_F (GalaxyViewTest, ClicksPassThrough)
{
    bool self = true, children = true;
    view.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (GalaxyViewTest, CacheIsBuiltAtThePixelScale)
{
    EXPECT_FALSE (view.starfield.isValid());
    render (view);
    EXPECT_FLOAT_EQ (view.cacheScale, 1.0f);
    EXPECT_EQ (view.cacheTheme, 0);
    EXPECT_EQ (view.starfield.getBounds(), juce::Rectangle<int> (556, 482));
    EXPECT_EQ (view.vignette.getBounds(), juce::Rectangle<int> (556, 482));
    EXPECT_EQ (view.disk.getBounds(), juce::Rectangle<int> (540, 540));

    view.rebuildCache (2.5f);
    EXPECT_EQ (view.starfield.getBounds(), juce::Rectangle<int> (1390, 1205));
    EXPECT_EQ (view.disk.getBounds(), juce::Rectangle<int> (1350, 1350));
}

TEST_F (GalaxyViewTest, SmallScaleChangesKeepTheImages)
{
    render (view);
    const auto first = view.starfield;

    renderAt (1.04f);
    EXPECT_TRUE (view.starfield == first);   // same pixel data: not rebuilt
    EXPECT_FLOAT_EQ (view.cacheScale, 1.0f);

    renderAt (1.5f);
    EXPECT_FALSE (view.starfield == first);
    EXPECT_FLOAT_EQ (view.cacheScale, 1.5f);
    EXPECT_EQ (view.starfield.getWidth(), 834);

    renderAt (4.0f);   // clamped
    EXPECT_FLOAT_EQ (view.cacheScale, 2.5f);
}

// A window dragged a little wider keeps the images built at the scale before: they must still cover the
// view, its sky to every edge and its vignette darkening the corners as a fresh build does, never leaving
// a band of nothing along the right and bottom edges (or reaching past them when it shrinks).
TEST_F (GalaxyViewTest, ImagesKeptAcrossSmallResizesStillCoverTheView)
{
    struct Drag
    {
        const char* what;
        std::vector<int> widths;   // window widths, one paint at each
    };
    const auto steps = [] (int from, int to, int by)
    {
        std::vector<int> widths;
        for (int width = from; by > 0 ? width <= to : width >= to; width += by)
            widths.push_back (width);
        return widths;
    };
    const Drag drags[] = {
        { "1308 to 1351", { 1308, 1351 } },
        { "dragged from 1200 to 1800", steps (1200, 1800, 30) },
        { "dragged from 1800 to 1500", steps (1800, 1500, -60) },
        { "shrunk a little", { 1351, 1308 } },
    };

    for (const auto& drag : drags)
    {
        auto dragged = freshView();
        for (int width : drag.widths)
        {
            const float scale = (float) width / 1200.0f;
            const auto image = renderAt (*dragged, scale);
            const auto trace = juce::String (drag.what) + " at " + juce::String (width);
            // Every pixel wholly inside the view, away from its rounded corners, is painted opaque (but for a
            // level of the clip's smoothing where the view's edge falls on a pixel's edge).
            const int right = (int) std::floor (556.0f * scale), bottom = (int) std::floor (482.0f * scale);
            const int corner = (int) std::ceil (13.0f * scale);
            int uncovered = 0;
            for (int y = 0; y < bottom; ++y)
                for (int x = 0; x < right; ++x)
                    if ((x >= corner && x < right - corner) || (y >= corner && y < bottom - corner))
                        uncovered += image.getPixelAt (x, y).getAlpha() < 250 ? 1 : 0;
            EXPECT_EQ (uncovered, 0) << trace;
            if (uncovered > 0)
                break;
        }

        // The edges look as a window opened at that width shows them.
        const float scale = (float) drag.widths.back() / 1200.0f;
        const auto kept = renderAt (*dragged, scale);
        const auto fresh = renderAt (*freshView(), scale);
        const auto edgeBrightness = [scale] (const juce::Image& image, bool rightEdge)
        {
            const int band = juce::roundToInt (24.0f * scale), w = image.getWidth() - 1, h = image.getHeight() - 1;
            const auto area = rightEdge ? juce::Rectangle<int> (w - band, band, band, h - 2 * band)
                                        : juce::Rectangle<int> (band, h - band, w - 2 * band, band);
            double sum = 0.0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    sum += image.getPixelAt (x, y).getBrightness();
            return 255.0 * sum / (double) (area.getWidth() * area.getHeight());
        };
        for (bool rightEdge : { true, false })
            EXPECT_NEAR (edgeBrightness (kept, rightEdge), edgeBrightness (fresh, rightEdge), 0.25)
                << drag.what << (rightEdge ? ", right edge" : ", bottom edge");
    }
}

TEST_F (GalaxyViewTest, RebuildingGivesIdenticalImages)
{
    view.rebuildCache (1.0f);
    const auto stars = view.starfield.createCopy(), vignette = view.vignette.createCopy(), disk = view.disk.createCopy();

    view.rebuildCache (2.0f);
    view.rebuildCache (1.0f);
    EXPECT_TRUE (samePixels (stars, view.starfield));
    EXPECT_TRUE (samePixels (vignette, view.vignette));
    EXPECT_TRUE (samePixels (disk, view.disk));

    // The theme colours the sky and the disk's middle arm, so another theme gives other images.
    useTheme (1);
    view.rebuildCache (1.0f);
    EXPECT_FALSE (samePixels (stars, view.starfield));
    EXPECT_FALSE (samePixels (disk, view.disk));
}

TEST_F (GalaxyViewTest, SkyStaysDarkInTheLightTheme)
{
    for (int theme : { 0, 1, 3 })
    {
        useTheme (theme);
        view.rebuildCache (1.0f);
        const auto expected = theme == 3 ? juce::Colour (0xff070a12) : qel::getCurrentTheme().colour (30);
        EXPECT_EQ (view.starfield.getPixelAt (1, 1).getARGB(), expected.getARGB()) << theme;
        EXPECT_EQ (view.cacheTheme, theme);
    }
}

TEST_F (GalaxyViewTest, ThemeChangeRebuildsAtTheNextPaint)
{
    render (view);
    const auto first = view.starfield;
    useTheme (3);
    render (view);
    EXPECT_FALSE (view.starfield == first);
    EXPECT_EQ (view.cacheTheme, 3);
}

TEST_F (GalaxyViewTest, PlanetsTakeOrbitsInChainOrder)
{
    only ({ 0, 3, 5 });
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    render (view);

    for (int m = 0; m < numModules; ++m)
    {
        const float expected = m == 5 ? 98.0f : m == 3 ? 118.0f : m == 0 ? 138.0f : -1.0f;
        EXPECT_FLOAT_EQ (view.orbitRadius[m], expected) << m;
    }

    // Switching off the innermost lets the outer planets glide 12 % of the way in per paint.
    setRaw (p, "nov_on", 0.0f);
    render (view);
    EXPECT_FLOAT_EQ (view.orbitRadius[5], -1.0f);
    EXPECT_NEAR (view.orbitRadius[3], 118.0f - 20.0f * 0.12f, 1.0e-4f);
    EXPECT_NEAR (view.orbitRadius[0], 138.0f - 20.0f * 0.12f, 1.0e-4f);

    // Back on, it is placed on its orbit at once while the others glide back out.
    setRaw (p, "nov_on", 1.0f);
    render (view);
    EXPECT_FLOAT_EQ (view.orbitRadius[5], 98.0f);
    EXPECT_NEAR (view.orbitRadius[3], 115.6f + 2.4f * 0.12f, 1.0e-4f);
}

TEST_F (GalaxyViewTest, OnlyTheSoloedModuleIsShownWhenItIsOn)
{
    only ({ 1, 4, 8 });
    p.soloIndex = 8;
    render (view);
    for (int m = 0; m < numModules; ++m)
        EXPECT_FLOAT_EQ (view.orbitRadius[m], m == 8 ? 98.0f : -1.0f) << m;

    p.soloIndex = 2;   // sounds alone but is off
    render (view);
    for (int m = 0; m < numModules; ++m)
        EXPECT_FLOAT_EQ (view.orbitRadius[m], -1.0f) << m;
}

TEST_F (GalaxyViewTest, EveryModuleOffShowsNoPlanet)
{
    view.orbitTime = 3.0;
    const auto empty = render (view);
    for (float r : view.orbitRadius)
        EXPECT_FLOAT_EQ (r, -1.0f);

    // Nothing of the modules shows: neither their order nor their levels change the picture.
    p.setChainOrder ({ 4, 2, 0, 1, 3, 9, 8, 7, 6, 5 });
    for (auto& level : p.moduleLevels)
        level = 0.8f;
    EXPECT_TRUE (samePixels (empty, render (view)));

    // One module on: its planet appears where its orbit and phase put it.
    only ({ 3 });
    const auto one = render (view);
    const double phi = 3.0 * 0.32 + 1.3;
    const int px = juce::roundToInt (278.0 + std::cos (phi) * 98.0);
    const int py = juce::roundToInt (241.0 + std::sin (phi) * 98.0 * 0.4);
    EXPECT_GT (colourDistance (one.getPixelAt (px, py), empty.getPixelAt (px, py)), 150);
    EXPECT_FLOAT_EQ (view.orbitRadius[3], 98.0f);
}

TEST_F (GalaxyViewTest, ZeroSizeKeepsTheImagesAndPaintsNothingFromThem)
{
    view.setBounds (0, 0, 0, 0);
    view.rebuildCache (1.0f);
    EXPECT_FLOAT_EQ (view.cacheScale, 1.0f);
    EXPECT_FALSE (view.starfield.isValid());
    EXPECT_FALSE (view.disk.isValid());

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    view.paint (g);   // no image to draw: must not fail
}
} // namespace
