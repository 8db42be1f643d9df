#include "GalaxyView.h"

#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "TurnedBlend.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

#include <cmath>
#include <vector>

namespace veltra::ui
{
namespace
{
const juce::Colour darkSky (0xff070a12);
const juce::Colour headerText (0xfff4f1ea);

// Starting angle of each module's planet on its orbit.
constexpr double planetPhase[numModules] = { 3.75, 0.5, 2.5, 1.3, 3.3, 5.4, 0.1, 2.0, 4.6, 5.9 };

// The heard modules' planets circle from the inside out, the first at innerOrbit and each further one
// orbitSpacing further out, on ellipses flattened to 0.4 of their width. A planet whose orbit changed
// glides there by 12 % of the way on every paint.
constexpr float innerOrbit = 98.0f, orbitSpacing = 20.0f, orbitFlattening = 0.4f, orbitEasing = 0.12f;

float orbitTarget (int heardBefore)
{
    return innerOrbit + orbitSpacing * (float) heardBefore;
}

// The orbit radius after one more paint; a planet that was not shown (radius -1) takes its orbit at once.
float easedOrbit (float radius, float target)
{
    return radius < 0.0f ? target : radius + (target - radius) * orbitEasing;
}

struct Nebula
{
    juce::uint32 colour;   // 0: the theme's galaxy glow colour
    float radius, dx, dy, alpha;
};

constexpr Nebula nebulae[] = {
    { 0, 150.0f, -75.0f, -40.0f, 0.22f },
    { 0xff8ea6e8, 140.0f, 85.0f, 55.0f, 0.19f },
    { 0xffe8908a, 110.0f, -45.0f, 85.0f, 0.13f },
    { 0xff6ccfc2, 110.0f, 95.0f, -75.0f, 0.1f },
};

// Whether a line of half width `halfWidth` along the ellipse within `orbit` can touch `area` (in the view's
// units), with a unit to spare for the smoothing of its edges: whether the ellipse passes through the area
// grown by that much, which holds points both inside and outside it.
bool orbitMayTouch (juce::Rectangle<float> orbit, float halfWidth, juce::Rectangle<float> area)
{
    const auto box = area.expanded (halfWidth + 1.0f);
    const auto centre = orbit.getCentre();
    const float a = orbit.getWidth() / 2.0f, b = orbit.getHeight() / 2.0f;
    const auto square = [] (float v) { return v * v; };
    const float nearX = juce::jlimit (box.getX(), box.getRight(), centre.x) - centre.x;
    const float nearY = juce::jlimit (box.getY(), box.getBottom(), centre.y) - centre.y;
    const float farX = juce::jmax (std::abs (box.getX() - centre.x), std::abs (box.getRight() - centre.x));
    const float farY = juce::jmax (std::abs (box.getY() - centre.y), std::abs (box.getBottom() - centre.y));
    return square (nearX / a) + square (nearY / b) <= 1.0f && square (farX / a) + square (farY / b) >= 1.0f;
}

// The areas as whole units, those that overlap or nearly touch (closer than gap) asked for as one: each
// separate area costs the renderer and the window system more than the few pixels the merge adds. Those
// left lie far enough apart that their screen pixels do not overlap.
std::vector<juce::Rectangle<int>> mergedAreas (const std::vector<juce::Rectangle<float>>& moved, int gap)
{
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& r : moved)
        areas.push_back (r.getSmallestIntegerContainer());

    const auto size = [] (juce::Rectangle<int> r) { return (juce::int64) r.getWidth() * r.getHeight(); };
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < areas.size() && ! merged; ++i)
            for (size_t j = i + 1; j < areas.size() && ! merged; ++j)
            {
                const auto both = areas[i].getUnion (areas[j]);
                if (areas[i].expanded (gap).intersects (areas[j])
                    || 4 * size (both) <= 5 * (size (areas[i]) + size (areas[j])))
                {
                    areas[i] = both;
                    areas.erase (areas.begin() + (std::ptrdiff_t) j);
                    merged = true;
                }
            }
    }
    return areas;
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

// Additive light buffer of the disk, N x N pixels of red, green and blue; disk units run -400..400.
struct DiskBuffer
{
    int n;
    double k;
    std::vector<float> rgb;

    explicit DiskBuffer (int size) : n (size), k (size / 800.0), rgb ((size_t) size * (size_t) size * 3, 0.0f) {}

    void splat (double x, double y, double size, float r, float g, float b, float intensity)
    {
        const int col0 = (int) ((x + 400.0) * k);
        const int row0 = (int) ((y + 400.0) * k);
        const int side = juce::jmax (1, juce::roundToInt (juce::jmax (k * size, 1.0)));

        for (int row = row0; row < row0 + side; ++row)
        {
            if (row < 0 || row >= n)
                continue;

            for (int col = col0; col < col0 + side; ++col)
            {
                if (col < 0 || col >= n)
                    continue;

                auto* px = rgb.data() + ((size_t) row * (size_t) n + (size_t) col) * 3;
                px[0] += r * intensity;
                px[1] += g * intensity;
                px[2] += b * intensity;
            }
        }
    }
};
} // namespace

GalaxyView::GalaxyView (VeltraProcessor& p)
    : processor (p)
{
    for (auto& r : orbitRadius)
        r = -1.0f;
    for (int m = 0; m < numModules; ++m)
        planetSize[m] = labelWidths[m][0] = labelWidths[m][1] = -1.0f;

    setInterceptsMouseClicks (false, false);
    setOpaque (true);
}

GalaxyView::~GalaxyView()
{
    starfield = {};
    vignette = {};
    disk = {};
    diskBlocks = {};
}

int GalaxyView::starCount (int pixelWidth, int pixelHeight)
{
    return (int) ((juce::int64) pixelWidth * (juce::int64) pixelHeight * 1700 / 1071968);
}

juce::String GalaxyView::tempoText (double bpm)
{
    return juce::String (juce::roundToInt (bpm));
}

float GalaxyView::pixelScale() const
{
    float s = juce::Component::getApproximateScaleFactorForComponent (this);
    if (auto* peer = getPeer())
        s *= (float) peer->getPlatformScaleFactor();
    return s;
}

void GalaxyView::rebuildCache (float s)
{
    cacheScale = s;
    cacheTheme = qel::currentThemeIndex;
    const auto& theme = qel::getCurrentTheme();

    const int W = juce::roundToInt ((float) getWidth() * s);
    const int H = juce::roundToInt ((float) getHeight() * s);
    if (W <= 0 || H <= 0)
        return;

    layersCurrent = false;
    buildStarfield (W, H, s, theme.isLight, theme.colour (30), theme.colour (52));
    buildVignette (W, H, s);
    buildDisk (s, theme.colour (52));
}

void GalaxyView::buildStarfield (int W, int H, float s, bool light, juce::Colour sky, juce::Colour nebula)
{
    starfield = juce::Image (juce::Image::ARGB, W, H, true);
    juce::Graphics g (starfield);

    // The sky stays dark in a light theme too.
    g.fillAll (light ? darkSky : sky.withAlpha ((juce::uint8) 255));

    juce::Random random (7);
    const int stars = starCount (W, H);
    for (int i = 0; i < stars; ++i)
    {
        const float u1 = random.nextFloat(), u2 = random.nextFloat(), u3 = random.nextFloat();
        const float u4 = random.nextFloat(), u5 = random.nextFloat();
        const juce::Colour colour (u1 < 0.25f ? 0xfff3dfb8 : 0xffe9eef8);
        const float d = s * (u3 < 0.97f ? 0.5f : 1.0f);
        g.setColour (colour.withAlpha (u2 * 0.7f));
        g.fillRect (juce::Rectangle<float> ((float) W * u5, (float) H * u4, d, d));
    }

    for (const auto& cloud : nebulae)
    {
        const juce::Colour colour = cloud.colour == 0 ? nebula : juce::Colour (cloud.colour);
        const juce::Point<float> centre ((float) W / 2.0f + s * cloud.dx, (float) H / 2.0f + s * cloud.dy);
        const float R = s * cloud.radius;
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (cloud.alpha), centre,
                                                 colour.withAlpha ((juce::uint8) 0), centre.translated (R, 0.0f), true));
        fillCircle (g, centre, R);
    }
}

void GalaxyView::buildVignette (int W, int H, float s)
{
    vignette = juce::Image (juce::Image::ARGB, W, H, true);
    juce::Graphics g (vignette);

    const juce::Point<float> centre ((float) W / 2.0f, (float) H / 2.0f);
    juce::ColourGradient gradient (juce::Colour (0x00070a12), centre, juce::Colour (0xe6070a12),
                                   centre.translated (s * 360.0f, 0.0f), true);
    gradient.addColour (5.0 / 12.0, juce::Colour (0x00070a12));
    g.setGradientFill (gradient);
    g.fillAll();
}

void GalaxyView::buildDisk (float s, juce::Colour armColour)
{
    const int N = juce::roundToInt (540.0f * s);
    DiskBuffer buffer (N);

    // Three arms winding out by 5.4 radians, thinner towards the rim. A particle lies off its arm's centre
    // line along the direction turned by 1.57 radians from the arm's (the picture's own figure, a hair short
    // of a quarter turn).
    constexpr double acrossArm = 1.57;
    juce::Random random (11);
    for (int i = 0; i < 52000; ++i)
    {
        const double u1 = random.nextFloat(), u2 = random.nextFloat(), u3 = random.nextFloat();
        const double u4 = random.nextFloat(), u5 = random.nextFloat(), u6 = random.nextFloat();

        const double L = std::pow (u1, 0.75);
        const double D = L * 340.0 + 46.0;
        const double a = (i % 3) * juce::MathConstants<double>::twoPi / 3.0 + L * 5.4 + (0.9 - L * 0.3) * (u2 - 0.5);
        const double q = (L * 60.0 + 22.0) * (u4 - 0.5) * u3;
        const double x = std::cos (a + acrossArm) * q + std::cos (a) * D;
        const double y = std::sin (a + acrossArm) * q + std::sin (a) * D;

        float r, g, b;
        if (L < 0.25)       { r = 1.0f;  g = 0.965f; b = 0.894f; }
        else if (L < 0.5)   { r = armColour.getFloatRed(); g = armColour.getFloatGreen(); b = armColour.getFloatBlue(); }
        else if (L < 0.75)  { r = 0.84f; g = 0.62f;  b = 0.59f; }
        else                { r = 0.51f; g = 0.63f;  b = 0.88f; }

        const auto intensity = (float) ((0.62 - L * 0.36) * (u5 * 0.9 + 0.1));
        buffer.splat (x, y, u6 < 0.92 ? 1.3 : 2.4, r, g, b, intensity);
    }

    // A bright ring around the core.
    for (int i = 0; i < 9000; ++i)
    {
        const double u1 = random.nextFloat(), u2 = random.nextFloat(), u3 = random.nextFloat();
        const double u4 = random.nextFloat(), u5 = random.nextFloat(), u6 = random.nextFloat();

        const double a = u1 * juce::MathConstants<double>::twoPi;
        const double rho = 58.0 + 30.0 * u3 * u2;
        const auto intensity = (float) (u4 * 0.5);
        const auto blue = (float) ((u5 * 60.0 + 170.0) / 255.0);
        const auto green = (float) ((u6 * 35.0 + 215.0) / 255.0);
        buffer.splat (std::cos (a) * rho, std::sin (a) * rho, 1.6, 1.0f, green, blue, intensity);
    }

    disk = juce::Image (juce::Image::ARGB, N, N, true);
    {
        juce::Image::BitmapData pixels (disk, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < N; ++row)
        {
            for (int col = 0; col < N; ++col)
            {
                const auto* px = buffer.rgb.data() + ((size_t) row * (size_t) N + (size_t) col) * 3;
                const float vr = 1.0f - std::exp (-1.15f * px[0]);
                const float vg = 1.0f - std::exp (-1.15f * px[1]);
                const float vb = 1.0f - std::exp (-1.15f * px[2]);
                const float peak = juce::jmax (vr, vg, vb);

                if (peak >= 0.002f)
                    pixels.setPixelColour (col, row, juce::Colour::fromFloatRGBA (vr / peak, vg / peak, vb / peak, peak));
            }
        }
    }
    diskBlocks = OpaqueBlocks (disk);
}

juce::Point<float> GalaxyView::viewCentre() const
{
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
}

// The sky and the vignette end at the view's rounded corners.
void GalaxyView::clipToRoundedView (juce::Graphics& g) const
{
    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 12.0f);
    g.reduceClipRegion (clip);
}

juce::Rectangle<float> GalaxyView::diskArea() const
{
    // The disk's particles lie within 393 disk units of its centre, whatever its angle; a unit more for the
    // smoothing of its edge.
    const auto centre = viewCentre();
    return juce::Rectangle<float> (2.0f * diskReach * 0.675f + 2.0f,
                                   2.0f * juce::jmax (diskReach * 0.3875f, coreReach) + 2.0f).withCentre (centre);
}

juce::Rectangle<float> GalaxyView::coreArea() const
{
    return juce::Rectangle<float> (2.0f * coreReach + 2.0f, 2.0f * coreReach + 2.0f)
        .withCentre (viewCentre());
}

float GalaxyView::sizeFromLevel (int m, bool isSelected) const
{
    const float lv = juce::jmin (processor.moduleLevels[m].load() * 1.6f, 1.0f);
    return (lv * 0.35f + 1.0f) * (isSelected ? 6.5f : 4.0f);
}

float GalaxyView::labelWidth (int m, bool isSelected)
{
    auto& width = labelWidths[m][isSelected ? 1 : 0];
    if (width < 0.0f)
        width = juce::jmin (90.0f, textWidth (fromUtf8 (getModuleCatalogue()[(size_t) m].name),
                                              qel::font (isSelected ? 10.5f : 8.5f, 1)) + 2.0f);
    return width;
}

auto GalaxyView::orbitSlots() const -> std::array<OrbitSlot, numModules>
{
    const auto order = processor.getChainOrder();
    std::array<OrbitSlot, numModules> slots {};
    int heard = 0;
    for (int position = 0; position < numModules; ++position)
    {
        const int m = order[(size_t) position];
        const bool isHeard = processor.isModuleActive (m);
        slots[(size_t) position] = { m, isHeard, isHeard ? orbitTarget (heard++) : -1.0f };
    }
    return slots;
}

juce::Rectangle<float> GalaxyView::orbitBounds (float r) const
{
    const auto [cx, cy] = viewCentre();
    const float ry = orbitFlattening * r;
    return { cx - r, cy - ry, 2.0f * r, 2.0f * ry };
}

juce::Point<float> GalaxyView::onOrbit (float r, double angle) const
{
    const auto [cx, cy] = viewCentre();
    const float ry = orbitFlattening * r;
    return { cx + (float) std::cos (angle) * r, cy + (float) std::sin (angle) * ry };
}

double GalaxyView::planetAngle (int m, float r) const
{
    // Outer planets move slower, as in Kepler's third law.
    return orbitTime * 0.32 / std::pow (r / (double) innerOrbit, 1.5) + planetPhase[m];
}

juce::Rectangle<float> GalaxyView::planetArea (int m, float r, bool isSelected, float z)
{
    // Where the planet of module m on an orbit of radius r is drawn at the current orbit time at size z:
    // glow, trail and label.
    const double phi = planetAngle (m, r);
    const auto planet = onOrbit (r, phi);

    auto area = juce::Rectangle<float> (7.2f * z, 7.2f * z).withCentre (planet);
    area = area.getUnion ({ planet.x + z + 4.0f, planet.y - 7.0f, labelWidth (m, isSelected), 14.0f });

    if (isSelected)
        for (int j = 1; j <= 5; ++j)
            area = area.getUnion (juce::Rectangle<float> (7.0f, 7.0f).withCentre (onOrbit (r, phi - 0.1 * j)));

    return area.expanded (1.0f);
}

void GalaxyView::repaintMoved()
{
    // A change of the planets' orbits (a module heard or silenced, the order, the gliding after it) moves the
    // orbit lines too: the whole picture is repainted until they rest.
    std::vector<juce::Rectangle<float>> moved;
    if (! addRestingPlanets (moved))
    {
        askedAreas = getLocalBounds();
        repaint();
        return;
    }

    addTurnedBackground (moved);
    if (tempoText (processor.hostBpm.load()) != drawnTempo)
        moved.push_back ({ (float) getWidth() - 200.0f, 8.0f, 200.0f, 16.0f });

    askedAreas.clear();
    for (const auto& r : mergedAreas (moved, areaGap (juce::jmax (0.1f, cacheScale))))
    {
        askedAreas.add (r);
        repaint (r);
    }
}

bool GalaxyView::addRestingPlanets (std::vector<juce::Rectangle<float>>& moved)
{
    if (selected != drawnSelected)
        return false;

    for (const auto& slot : orbitSlots())
    {
        const int m = slot.module;
        if (! slot.heard)
        {
            if (orbitRadius[m] >= 0.0f)
                return false;
            continue;
        }

        const float r = orbitRadius[m];
        if (r < 0.0f || easedOrbit (r, slot.target) != r)
            return false;

        // The planet's size follows its module's level as this tick finds it, and the paint that follows
        // draws it at that size: the area asked for covers what it draws.
        planetSize[m] = sizeFromLevel (m, m == selected);
        moved.push_back (planetArea (m, r, m == selected, planetSize[m]).getUnion (drawnPlanets[m]));
    }
    return true;
}

void GalaxyView::addTurnedBackground (std::vector<juce::Rectangle<float>>& moved)
{
    // The disk turns slowly: it is drawn anew once its rim has moved by a unit of the view (a pixel at the
    // design size), so that it turns in the same steps at every size of the window, and the core once its
    // glow has changed by a step of its alpha or a hundredth of a unit of its radius.
    if (std::abs (diskAngle - drawnDiskAngle) * diskReach * 0.675 >= 1.0)
    {
        drawnDiskAngle = diskAngle;
        drawnEnergy = energy;
        moved.push_back (diskArea());
    }
    else if (coreKey (energy) != coreKey (drawnEnergy))
    {
        drawnEnergy = energy;
        moved.push_back (coreArea());
    }
}

int GalaxyView::areaGap (float pixelsPerUnit)
{
    // Two areas at least this many units apart still lie apart once each is rounded out to whole pixels.
    return juce::jmax (1, (int) std::ceil (1.0f / pixelsPerUnit));
}

juce::int64 GalaxyView::coreKey (float e)
{
    const float R = 115.0f * (1.0f + 0.25f * juce::jmin (1.5f * e, 1.0f));
    const int alpha = juce::roundToInt ((juce::jmin (e, 1.0f) * 0.25f + 0.42f) * 255.0f);
    return (juce::int64) juce::roundToInt (R * 100.0f) * 1024 + alpha;
}

void GalaxyView::drawOverView (juce::Graphics& g, const juce::Image& image, float s) const
{
    // Built for this scale, the image's pixels land 1:1 on the screen's. Built for another (the images are
    // kept across changes of up to 5 %), it is stretched over the view: drawn for the current scale it would
    // fall short of the right and bottom edges after an enlargement, and reach past them after a shrink.
    // Stretched, each pixel takes the image's nearest one, which keeps the stars sharp and costs little
    // while a window is being resized.
    const int W = juce::roundToInt ((float) getWidth() * s), H = juce::roundToInt ((float) getHeight() * s);
    if (image.getWidth() == W && image.getHeight() == H)
    {
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / s));
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) getWidth() / (float) image.getWidth(),
                                                                (float) getHeight() / (float) image.getHeight()));
}

void GalaxyView::paintSky (juce::Graphics& g, float s)
{
    clipToRoundedView (g);
    g.setOpacity (1.0f);
    if (starfield.isValid())
        drawOverView (g, starfield, s);
}

void GalaxyView::paintCore (juce::Graphics& g, float e)
{
    const auto& theme = qel::getCurrentTheme();
    const auto glow = theme.colour (52), bright = theme.colour (53);
    const auto centre = viewCentre();

    // Core glow, swelling with the output level.
    {
        const float R = 115.0f * (1.0f + 0.25f * juce::jmin (1.5f * e, 1.0f));
        juce::ColourGradient gradient (bright.withAlpha (juce::jmin (e, 1.0f) * 0.25f + 0.42f), centre,
                                       glow.withAlpha (0.0f), centre.translated (R, 0.0f), true);
        gradient.addColour (0.4, glow.withAlpha (0.16f));
        g.setGradientFill (gradient);
        fillCircle (g, centre, R);
    }

    // Dark core, flattened like the disk.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.78f, centre.x, centre.y));
        juce::ColourGradient gradient (juce::Colours::black, centre, glow.withAlpha (0.0f), centre.translated (48.0f, 0.0f), true);
        gradient.addColour (0.6, juce::Colours::black);
        gradient.addColour (0.7, bright.withAlpha ((juce::uint8) 242));
        gradient.addColour (0.8, glow.withAlpha ((juce::uint8) 178));
        g.setGradientFill (gradient);
        fillCircle (g, centre, 48.0f);
    }
}

void GalaxyView::paintDialAndVignette (juce::Graphics& g, float s)
{
    const auto glow = qel::getCurrentTheme().colour (52);
    const auto [cx, cy] = viewCentre();

    clipToRoundedView (g);

    // Tempo dial: a long tick every tenth.
    for (int i = 0; i < 120; ++i)
    {
        const double a = juce::MathConstants<double>::twoPi * i / 120.0;
        const bool major = i % 10 == 0;
        const float outer = major ? 227.0f : 223.0f;
        const float ca = (float) std::cos (a), sa = (float) std::sin (a);
        g.setColour (glow.withAlpha (major ? 0.6f : 0.18f));
        g.drawLine (cx + ca * 220.0f, cy + sa * 220.0f, cx + ca * outer, cy + sa * outer, major ? 1.0f : 0.5f);
    }

    g.setOpacity (1.0f);
    if (vignette.isValid())
        drawOverView (g, vignette, s);
}

void GalaxyView::updateUnder (juce::Rectangle<float> area)
{
    underAngle = drawnDiskAngle;
    underEnergy = drawnEnergy;
    underLayer.copyFrom (skyLayer, area);

    if (disk.isValid() && diskBlocks.isValid())
    {
        const float n = (float) disk.getWidth();
        const auto [cx, cy] = viewCentre();
        const auto toUnits = juce::AffineTransform::scale (800.0f / n)
                                 .translated (-400.0f, -400.0f)
                                 .rotated ((float) (-0.35 - underAngle))
                                 .scaled (0.675f, 0.3875f)
                                 .translated (cx, cy);
        // Only within the ellipse the particles can reach: the rest of the turned square is empty.
        const auto reach = juce::Rectangle<float> (2.0f * diskReach * 0.675f + 2.0f, 2.0f * diskReach * 0.3875f + 2.0f)
                               .withCentre ({ cx, cy });
        const auto toPixels = underLayer.unitsToPixels();
        blendTurned (underLayer.getImage(), underLayer.pixelsOf (area), disk, diskBlocks, toUnits.followedBy (toPixels),
                     reach.transformedBy (toPixels));
    }

    // The core's gradients are kept apart too, so that turning the disk does not draw them again.
    if (coreEnergy != underEnergy || ! coreLayer.isValidFor (skyGrid))
    {
        const float e = underEnergy;
        coreLayer.build (skyGrid, coreArea(), [this, e] (juce::Graphics& lg) { paintCore (lg, e); });
        coreEnergy = e;
    }
    underLayer.update (area, [this] (juce::Graphics& lg) { coreLayer.draw (lg); }, false);
}

void GalaxyView::findClearOverlay()
{
    // Bands of the circle in which the vignette has not begun, each checked against the layer's pixels.
    overlayClear.clear();
    const auto [cx, cy] = viewCentre();
    const float radius = 146.0f, band = 16.0f;
    for (float top = -radius; top < radius; top += band)
    {
        const float widest = juce::jmax (std::abs (top), std::abs (top + band));
        if (widest >= radius)
            continue;
        const float half = std::sqrt (radius * radius - widest * widest);
        const auto area = juce::Rectangle<float>::leftTopRightBottom (cx - half, cy + top, cx + half, cy + top + band);
        const auto inner = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                                    (int) std::floor (area.getRight()), (int) std::floor (area.getBottom()));
        if (! inner.isEmpty() && overlayLayer.isClearWithin (inner.toFloat()))
            overlayClear.add (inner);
    }
}

void GalaxyView::paint (juce::Graphics& g)
{
    const float s = juce::jlimit (1.0f, 2.5f, pixelScale());
    if (std::abs (s - cacheScale) > 0.05f || qel::currentThemeIndex != cacheTheme)
        rebuildCache (s);

    // The picture is kept in three layers at the screen's pixels, each drawn exactly as it would be on the
    // screen: the sky with the disk and the core over it, redrawn within the disk's area when the disk has
    // turned or the core changed; the planets drawn anew on every paint; the dial with the vignette over them.
    // The sky and the vignette end at the rounded corners; nothing else reaches the corners.
    const auto grid = PixelLayer::gridFor (*this, g);
    const bool paintsWhole = g.getClipBounds().contains (getLocalBounds());
    if (paintsWhole)
    {
        drawnDiskAngle = diskAngle;
        drawnEnergy = energy;
    }
    refreshLayers (grid, s);

    paintCorners (g);
    underLayer.draw (g);
    paintPlanets (g, orbitPieces (g, grid.scale), paintsWhole);
    {
        juce::Graphics::ScopedSaveState state (g);
        for (const auto& clear : overlayClear)
            g.excludeClipRegion (clear);
        overlayLayer.draw (g);
    }
    paintTexts (g);
    drawnSelected = selected;
}

void GalaxyView::refreshLayers (const PixelLayer::Grid& grid, float s)
{
    if (! skyLayer.isValidFor (grid) || ! layersCurrent)
    {
        skyGrid = grid;
        coreLayer.clear();
        skyLayer.build (grid, getLocalBounds().toFloat(), [this, s] (juce::Graphics& lg) { paintSky (lg, s); });
        overlayLayer.build (grid, getLocalBounds().toFloat(), [this, s] (juce::Graphics& lg) { paintDialAndVignette (lg, s); });
        findClearOverlay();
        underLayer.build (grid, getLocalBounds().toFloat(), [] (juce::Graphics&) {});
        updateUnder (getLocalBounds().toFloat());
        layersCurrent = true;
    }
    else if (underAngle != drawnDiskAngle || underEnergy != drawnEnergy)
    {
        // The core's glow alone covers less than the disk.
        updateUnder (underAngle != drawnDiskAngle ? diskArea() : coreArea());
    }
}

void GalaxyView::paintCorners (juce::Graphics& g)
{
    if (paintBehind == nullptr)
        return;

    juce::Graphics::ScopedSaveState state (g);
    juce::RectangleList<int> corners;
    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (getWidth() - 13, 0),
                         juce::Point<int> (0, getHeight() - 13), juce::Point<int> (getWidth() - 13, getHeight() - 13) })
        corners.add ({ corner.x, corner.y, 13, 13 });
    if (g.reduceClipRegion (corners))
        paintBehind (g);
}

// Where the window repaints only the areas the ticks asked for, each orbit line is filled area by area, so
// that the renderer traces it over those areas alone rather than over the span of them all. The areas lie
// far enough apart that their pixels do not overlap at this scale; whether the window repaints anything else
// is seen by taking them, grown by the rounding of their edges, out of the clip. Empty when the paint covers
// more than those areas: the lines are then filled whole.
juce::RectangleList<int> GalaxyView::orbitPieces (juce::Graphics& g, float pixelsPerUnit) const
{
    juce::RectangleList<int> list (askedAreas);
    list.clipTo (g.getClipBounds());
    const int growth = areaGap (pixelsPerUnit);
    juce::Graphics::ScopedSaveState state (g);
    for (const auto& piece : list)
        g.excludeClipRegion (piece.expanded (growth));
    return g.isClipEmpty() ? list : juce::RectangleList<int>();
}

// Planets of the heard modules, in chain order from the inside out.
void GalaxyView::paintPlanets (juce::Graphics& g, const juce::RectangleList<int>& pieces, bool paintsWhole)
{
    const auto& catalogue = getModuleCatalogue();
    for (const auto& slot : orbitSlots())
    {
        const int m = slot.module;
        drawnPlanets[m] = {};

        if (! slot.heard)
        {
            orbitRadius[m] = -1.0f;
            continue;
        }

        orbitRadius[m] = easedOrbit (orbitRadius[m], slot.target);
        const float r = orbitRadius[m];

        const auto c = juce::Colour (catalogue[(size_t) m].colour);
        const bool isSelected = m == selected;
        if (paintsWhole || planetSize[m] < 0.0f)
            planetSize[m] = sizeFromLevel (m, isSelected);
        drawnPlanets[m] = planetArea (m, r, isSelected, planetSize[m]);

        paintOrbitLine (g, pieces, m, r, isSelected, c);

        // The planet's glow, trail and label lie within its area: where the clip misses that, nothing is drawn.
        if (g.clipRegionIntersects (drawnPlanets[m].getSmallestIntegerContainer()))
            paintPlanet (g, m, r, isSelected, c);
    }
}

void GalaxyView::paintOrbitLine (juce::Graphics& g, const juce::RectangleList<int>& pieces, int m, float r,
                                 bool isSelected, juce::Colour c)
{
    const auto orbit = orbitBounds (r);
    const auto fillOrbit = [&g, &pieces, orbit] (const juce::Path& line, float halfWidth)
    {
        if (pieces.isEmpty())
        {
            g.fillPath (line);
            return;
        }
        for (const auto& piece : pieces)
        {
            if (! orbitMayTouch (orbit, halfWidth, piece.toFloat()))
                continue;
            juce::Graphics::ScopedSaveState state (g);
            if (g.reduceClipRegion (piece))
                g.fillPath (line);
        }
    };

    // The orbit lines' outlines are kept while the orbits rest (as the context would make them).
    auto& lines = orbitLines[m];
    const float pixelsPerUnit = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (lines.radius != r || lines.selected != isSelected || lines.scale != pixelsPerUnit)
    {
        juce::Path ellipse;
        ellipse.addEllipse (orbit);
        lines = { r, isSelected, pixelsPerUnit, {}, {} };
        juce::PathStrokeType (isSelected ? 4.0f : 0.6f).createStrokedPath (lines.wide, ellipse, {}, pixelsPerUnit);
        if (isSelected)
            juce::PathStrokeType (1.0f).createStrokedPath (lines.thin, ellipse, {}, pixelsPerUnit);
    }

    if (isSelected)
    {
        g.setColour (c.withAlpha ((juce::uint8) 46));
        fillOrbit (lines.wide, 2.0f);
        g.setColour (c.withAlpha ((juce::uint8) 178));
        fillOrbit (lines.thin, 0.5f);
    }
    else
    {
        g.setColour (juce::Colour (0xffe2d2b4).withAlpha ((juce::uint8) 26));
        fillOrbit (lines.wide, 0.3f);
    }
}

// The planet at its size of this paint: the selected one's trail, the glow, the body and the label.
void GalaxyView::paintPlanet (juce::Graphics& g, int m, float r, bool isSelected, juce::Colour c)
{
    const float z = planetSize[m];
    const double phi = planetAngle (m, r);
    const auto planet = onOrbit (r, phi);

    if (isSelected)
    {
        for (int j = 1; j <= 5; ++j)
        {
            g.setColour (c.withAlpha (0.55f - 0.09f * (float) j));
            fillCircle (g, onOrbit (r, phi - 0.1 * j), 3.5f - 0.5f * (float) j);
        }
    }

    g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 128), planet,
                                             c.withAlpha ((juce::uint8) 0), planet.translated (3.6f * z, 0.0f), true));
    fillCircle (g, planet, 3.6f * z);

    juce::ColourGradient body (juce::Colours::white, planet.translated (-0.4f * z, -0.4f * z),
                               c.withAlpha ((juce::uint8) 102), planet.translated (z, z), true);
    body.addColour (0.35, c);
    g.setGradientFill (body);
    fillCircle (g, planet, z);

    drawText (g, fromUtf8 (getModuleCatalogue()[(size_t) m].name),
              { planet.x + z + 4.0f, planet.y - 7.0f, 90.0f, 14.0f }, qel::font (isSelected ? 10.5f : 8.5f, 1),
              isSelected ? juce::Colours::white : c.withAlpha ((juce::uint8) 217), juce::Justification::centredLeft);
}

// The header (the selected module and the tempo) and the caption, where the clip reaches the bands they lie in.
void GalaxyView::paintTexts (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const auto& catalogue = getModuleCatalogue();
    const float w = (float) getWidth(), h = (float) getHeight();

    drawnTempo = tempoText (processor.hostBpm.load());
    const auto dim = theme.isLight ? juce::Colour (0xffb9bcc6) : theme.colour (28);
    const auto regular = qel::font (10.0f, 0), medium = qel::font (10.0f, 1);

    if (g.clipRegionIntersects ({ 0, 0, getWidth(), 30 }))
    {
        const auto galaxia = fromUtf8 ("Galaxia \xc2\xb7 ");
        const float wG = textWidth (galaxia, regular);
        drawText (g, galaxia, { 14.0f, 9.0f, 200.0f, 14.0f }, regular, dim, juce::Justification::centredLeft);
        drawText (g, fromUtf8 (catalogue[(size_t) juce::jlimit (0, numModules - 1, selected)].name),
                  { 14.0f + wG, 9.0f, 200.0f, 14.0f }, medium, headerText, juce::Justification::centredLeft);

        const juce::String bpm (" BPM");
        const float wB = textWidth (bpm, regular);
        drawText (g, bpm, { w - 14.0f - wB, 9.0f, wB, 14.0f }, regular, dim, juce::Justification::right);
        drawText (g, drawnTempo, { w - 14.0f - wB - 60.0f, 9.0f, 60.0f, 14.0f }, medium, headerText,
                  juce::Justification::right);
    }

    if (g.clipRegionIntersects ({ 0, getHeight() - 30, getWidth(), 30 }))
        drawText (g, "Cada planeta es un efecto activo de tu cadena", { 14.0f, h - 23.0f, w - 28.0f, 14.0f }, regular,
                  dim.withAlpha ((juce::uint8) 191), juce::Justification::centredLeft);
}

} // namespace veltra::ui
