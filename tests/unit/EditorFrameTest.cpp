// What the editor draws on a timer tick, and that it draws nothing while it cannot be seen.
#include "OutsideCallsRecorder.h"
#include "UiTestHelpers.h"

#include "bench/EditorFrames.h"
#include "ui/VeltraEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veltra;
using namespace veltra::test;
using veltra::bench::DirtyAreas;
using veltra::bench::paintRegion;

namespace
{
juce::Image paintWhole (VeltraEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintRegion (editor, image, juce::RectangleList<int> (editor.getLocalBounds()));
    return image;
}

juce::File referencePicture (int width)
{
    return juce::File (VELTRA_TEST_PICTURES).getChildFile ("editor-" + juce::String (width) + "-main.png");
}

struct EditorFrameTest : ::testing::Test
{
    ThemeGuard themeGuard;
    SharedLogoGuard logoGuard;
    VeltraProcessor p;

    void SetUp() override
    {
        clearUserFiles();
        VeltraEditor::getWindowSizeFile().deleteFile();
        p.prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        clearUserFiles();
        VeltraEditor::getWindowSizeFile().deleteFile();
    }

    // An editor that the test ticks itself, visible so that its repaint requests reach a recorder.
    std::unique_ptr<VeltraEditor> open (int width)
    {
        auto editor = std::make_unique<VeltraEditor> (p);
        editor->stopTimer();
        editor->setSize (width, VeltraEditor::heightForWidth (width));
        editor->setVisible (true);
        return editor;
    }

    // The moment the reference pictures show: after the first tick, at fixed animation times.
    static void atReferenceTime (VeltraEditor& editor)
    {
        auto& content = *editor.content;
        content.tick();
        content.galaxyView.orbitTime = 12.5;
        content.galaxyView.diskAngle = 0.4;
        content.galaxyView.energy = 0.2f;
        content.advancedPanel.display.time = 3.25;
    }
};
} // namespace

// The reference pictures are frames drawn before the galaxy and the content kept their layers in images.
// The layers are now composed at the window's pixels and copied, and the disk is sampled between pixels by
// the editor itself with the renderer's own weights: the order of 8-bit compositing and the stepping of the
// sample positions along a row change a pixel by a level or two. Anything visible changes far more: a
// star missing or moved shifts its pixel by ten levels or more, a planet, a label or the disk at another
// angle by tens. So: no channel of any pixel more than 4 levels off, and at most one pixel in 10 000 more
// than one level off.
TEST_F (EditorFrameTest, FramesAtAFixedTimeMatchTheReferencePictures)
{
    for (int width : { 1200, 1920 })
    {
        auto editor = open (width);
        atReferenceTime (*editor);
        const auto frame = paintWhole (*editor);

        const auto reference = juce::ImageFileFormat::loadFrom (referencePicture (width));
        ASSERT_TRUE (reference.isValid()) << referencePicture (width).getFullPathName();
        ASSERT_EQ (reference.getBounds(), frame.getBounds());

        const auto d = veltra::bench::compareFrames (frame, reference);
        EXPECT_LE (d.largest, 4) << width;
        EXPECT_LE (d.above[0], frame.getWidth() * frame.getHeight() / 10000) << width;
    }
}

// A tick repaints only what moved, and the views keep what they drew in images: after many ticks painted
// area by area, the window must show exactly what one paint of the whole editor shows.
TEST_F (EditorFrameTest, FramesPaintedAreaByAreaEqualTheWholeFrame)
{
    for (int width : { 1200, 1920 })
    {
        auto editor = open (width);
        auto* dirty = new DirtyAreas (*editor);
        editor->setCachedComponentImage (dirty);
        atReferenceTime (*editor);
        auto screen = paintWhole (*editor);

        auto& content = *editor->content;
        juce::int64 painted = 0;
        for (int tick = 0; tick < 60; ++tick)
        {
            dirty->areas.clear();
            if (tick == 59)
                content.galaxyView.diskAngle += 0.05;   // the disk turns on the last tick whatever came before
            content.tick();
            paintRegion (*editor, screen, dirty->areas);
            for (auto& r : dirty->areas)
                painted += r.getWidth() * r.getHeight();
        }

        // Only parts of the window were painted: on average less than half the galaxy's pixels, which every
        // tick used to repaint whole.
        const float scale = (float) width / 1200.0f;
        EXPECT_LT ((float) painted / 60.0f, 556.0f * 482.0f * scale * scale / 2.0f) << width;

        const auto d = veltra::bench::compareFrames (screen, paintWhole (*editor));
        EXPECT_EQ (d.largest, 0) << width;
        editor->setCachedComponentImage (nullptr);
    }
}

TEST_F (EditorFrameTest, AnEditorThatCannotBeSeenNeitherTicksNorPaints)
{
    auto editor = std::make_unique<VeltraEditor> (p);
    auto* dirty = new DirtyAreas (*editor);
    editor->setCachedComponentImage (dirty);
    auto& galaxy = editor->content->galaxyView;
    double now = 1000.0;
    const auto frames = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->frame (now += VeltraEditor::tickPeriodMs);
    };

    // In no window at all, as before a host shows it.
    editor->setVisible (true);
    dirty->areas.clear();
    const double orbit = galaxy.orbitTime;
    frames (40);
    EXPECT_EQ (galaxy.orbitTime, orbit);
    EXPECT_TRUE (dirty->areas.isEmpty());

    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display for a real window";

    // In a window on the screen it animates, one tick per thirtieth of a second of frames whatever the
    // display's rate; with that window unmapped behind its back (as a host hides its window) or the editor
    // hidden, it stops within the ticks after which it looks at its window again.
    editor->addToDesktop (0);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    frames (VeltraEditor::unseenTicks);
    EXPECT_GT (galaxy.orbitTime, orbit);
    const double shown = galaxy.orbitTime;
    for (int i = 0; i < 30; ++i)
        editor->frame (now += 10.0);   // a display at 100 Hz
    EXPECT_NEAR (galaxy.orbitTime - shown, 9.0 / 30.0, 1.0e-9);
    editor->frame (now += 1000.0);     // after a stall the animation catches up by two ticks at most
    EXPECT_NEAR (galaxy.orbitTime - shown, 11.0 / 30.0, 1.0e-9);

    const auto stopsWithin = [&] (const char* what)
    {
        frames (VeltraEditor::seenCheckTicks);
        const double stopped = galaxy.orbitTime;
        dirty->areas.clear();
        frames (2 * VeltraEditor::unseenTicks);
        EXPECT_EQ (galaxy.orbitTime, stopped) << what;
        EXPECT_TRUE (dirty->areas.isEmpty()) << what;
    };

    peer->setVisible (false);
    stopsWithin ("unmapped");

    peer->setVisible (true);
    const double unmapped = galaxy.orbitTime;
    frames (VeltraEditor::unseenTicks);
    EXPECT_GT (galaxy.orbitTime, unmapped);

    editor->setVisible (false);
    stopsWithin ("hidden");

    editor->setCachedComponentImage (nullptr);
    editor->removeFromDesktop();
}
