#include "EditorPicture.h"

#include <algorithm>
#include <vector>

namespace veltra::window
{
namespace
{
constexpr float designWidth = 1200.0f, designHeight = 700.0f;
constexpr int tolerance = 4;   // per channel: gradients are rounded, nothing else blends in at these points

bool near (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen())
         + std::abs ((int) a.getBlue() - (int) b.getBlue());
}

// A vertical gradient's colour at the centre of pixel row y.
juce::Colour between (juce::Colour top, juce::Colour bottom, float topY, float bottomY, float y)
{
    return top.interpolatedWith (bottom, (y + 0.5f - topY) / (bottomY - topY));
}

struct Probe
{
    const char* what;
    float x, y;
    juce::Colour expected;
};

juce::String describe (juce::Colour c)
{
    return "#" + c.toDisplayString (false);
}
} // namespace

juce::Image toImage (const Screenshot& shot)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, shot.width), juce::jmax (1, shot.height), false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour (shot.pixels[(size_t) y * (size_t) shot.width + (size_t) x]));
    return image;
}

juce::StringArray findDrawingFaults (const juce::Image& screen, juce::Rectangle<int> area, const qel::Theme& theme)
{
    juce::StringArray faults;
    if (area.isEmpty() || ! screen.getBounds().contains (area))
    {
        faults.add ("the editor's area " + area.toString() + " is not on the screen " + screen.getBounds().toString());
        return faults;
    }

    const juce::Image::BitmapData bitmap (screen, juce::Image::BitmapData::readOnly);
    const float scale = (float) area.getWidth() / designWidth;
    const auto pixelAt = [&] (float x, float y)
    {
        return bitmap.getPixelColour (area.getX() + (int) (x * scale), area.getY() + (int) (y * scale));
    };
    const auto background = [&] (float y) { return between (theme.colour (0), theme.colour (1), 0.0f, designHeight, y); };

    // Points that no child covers: the margins beside the chain card and the side panel, the header rule,
    // and the master card beside its buttons.
    std::vector<Probe> probes;
    for (float y : { 64.0f, 200.0f, 350.0f, 520.0f, 640.0f })
    {
        probes.push_back ({ "background left", 4.0f, y, background (y) });
        probes.push_back ({ "background right", 1196.0f, y, background (y) });
    }
    probes.push_back ({ "header rule", 300.0f, 58.0f, theme.colour (8) });
    probes.push_back ({ "master card", 1180.0f, 640.0f, between (theme.colour (3), theme.colour (4), 584.0f, 688.0f, 640.0f) });

    for (const auto& probe : probes)
    {
        const auto seen = pixelAt (probe.x, probe.y);
        if (! near (seen, probe.expected))
            faults.add (juce::String (probe.what) + " at (" + juce::String (probe.x) + ", " + juce::String (probe.y)
                        + ") is " + describe (seen) + ", not " + describe (probe.expected));
    }

    // The title stands out from the background behind it.
    int titleContrast = 0;
    for (float y = 17.0f; y < 33.0f; y += 1.0f)
        for (float x = 199.0f; x < 330.0f; x += 1.0f)
            titleContrast = juce::jmax (titleContrast, distance (pixelAt (x, y), background (y)));
    if (titleContrast < 120)
        faults.add ("no title drawn: its area differs from the background by " + juce::String (titleContrast) + " at most");

    // A drawn editor has gradients, anti-aliased text and the galaxy: many colours, none covering most of it.
    std::vector<juce::uint32> colours;
    colours.reserve ((size_t) area.getWidth() * (size_t) area.getHeight());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            colours.push_back (bitmap.getPixelColour (x, y).getARGB());
    std::sort (colours.begin(), colours.end());
    int distinct = 0, commonest = 0;
    for (size_t i = 0; i < colours.size();)
    {
        size_t j = i;
        while (j < colours.size() && colours[j] == colours[i])
            ++j;
        ++distinct;
        commonest = juce::jmax (commonest, (int) (j - i));
        i = j;
    }
    const int total = area.getWidth() * area.getHeight();
    if (distinct < 2000)
        faults.add ("only " + juce::String (distinct) + " distinct colours in the editor");
    if (commonest * 2 > total)
        faults.add ("one colour covers " + juce::String (100 * commonest / total) + "% of the editor");

    return faults;
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

} // namespace veltra::window
