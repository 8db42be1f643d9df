#include "ui/TurnedBlend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltra::ui;

namespace
{
// A sparse source as the disk is: scattered specks of premultiplied colour, some faint, some opaque, in
// clusters, transparent outside a circle and in wide empty stretches.
juce::Image specks (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Random random (5);
    const float centre = (float) size / 2.0f, radius = 0.45f * (float) size;
    for (int i = 0; i < size * 3; ++i)
    {
        const float a = random.nextFloat() * juce::MathConstants<float>::twoPi;
        const float r = radius * std::sqrt (random.nextFloat()) * (i % 3 == 0 ? 0.4f : 1.0f);
        const int x = (int) (centre + r * std::cos (a)), y = (int) (centre + r * std::sin (a));
        const auto colour = juce::Colour::fromHSV (random.nextFloat(), 0.6f, 1.0f, i % 7 == 0 ? 1.0f : random.nextFloat());
        image.setPixelAt (x, y, colour);
        if (i % 5 == 0)
            image.setPixelAt (x + 1, y, colour.withMultipliedAlpha (0.5f));
    }
    return image;
}

juce::Image sky (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101830), 0.0f, 0.0f, juce::Colour (0xff402818),
                                             (float) width, (float) height, false));
    g.fillAll();
    return image;
}
} // namespace

// The turned, squashed source over a sky must give the pixels the renderer gives when it draws the same image
// with the same transform, at several angles and scales and over a part of the target only. The renderer
// steps its sample positions from where each run of its clip begins, the blend from where the row enters
// the ellipse, so a position may round to another 256th of a pixel: a level or two, seldom three.
TEST (TurnedBlend, GivesTheRenderersPixels)
{
    const auto source = specks (240);
    const OpaqueBlocks opaque (source);

    struct Case
    {
        float angle, scale;
        juce::Rectangle<int> area;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, { 0, 0, 300, 200 } },
        { 0.37f, 1.0f, { 0, 0, 300, 200 } },
        { 1.9f, 1.6f, { 0, 0, 480, 320 } },
        { -2.6f, 2.0f, { 90, 40, 210, 150 } },
    };

    for (const auto& c : cases)
    {
        const int width = juce::roundToInt (300.0f * c.scale), height = juce::roundToInt (200.0f * c.scale);
        const auto transform = juce::AffineTransform::translation (-120.0f, -120.0f)
                                   .rotated (c.angle)
                                   .scaled (0.675f * c.scale, 0.3875f * c.scale)
                                   .translated ((float) width / 2.0f + 0.3f, (float) height / 2.0f + 0.6f);
        const auto reach = juce::Rectangle<float> (0.675f * 240.0f * c.scale, 0.3875f * 240.0f * c.scale)
                               .expanded (2.0f)
                               .withCentre ({ (float) width / 2.0f + 0.3f, (float) height / 2.0f + 0.6f });

        auto expected = sky (width, height);
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (c.area);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImageTransformed (source, transform);
        }
        auto blended = sky (width, height);
        blendTurned (blended, c.area, source, opaque, transform, reach);

        int largest = 0, aboveOne = 0, touched = 0;
        const auto plain = sky (width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = expected.getPixelAt (x, y), q = blended.getPixelAt (x, y);
                const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
                largest = juce::jmax (largest, d);
                aboveOne += d > 1;
                touched += p != plain.getPixelAt (x, y);
            }
        EXPECT_GT (touched, 500) << "angle " << c.angle;
        EXPECT_LE (largest, 3) << "angle " << c.angle << ", scale " << c.scale;
        EXPECT_LE (aboveOne * 100, touched) << "angle " << c.angle << ", scale " << c.scale;
    }
}

// The block map may only let go by what is transparent: every pixel that holds something, and the sample
// positions that read it, are within blocks it marks.
TEST (TurnedBlend, OpaqueBlocksMarkEveryPixelAndItsNeighbours)
{
    juce::Image image (juce::Image::ARGB, 37, 29, true);
    const juce::Point<int> specksAt[] = { { 0, 0 }, { 8, 8 }, { 16, 7 }, { 36, 28 }, { 20, 24 } };
    for (auto p : specksAt)
        image.setPixelAt (p.x, p.y, juce::Colour (0x01000000));
    const OpaqueBlocks opaque (image);

    for (auto p : specksAt)
        for (int y = juce::jmax (0, p.y - 1); y <= p.y; ++y)
            for (int x = juce::jmax (0, p.x - 1); x <= p.x; ++x)
                EXPECT_TRUE (opaque.mayHold (x, y)) << x << ", " << y;
    EXPECT_FALSE (opaque.mayHold (30, 0));
    EXPECT_FALSE (opaque.mayHold (0, 20));
}
