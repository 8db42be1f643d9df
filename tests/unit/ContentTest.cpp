/*
 * Tests the editor's top-level Content component against a real VeltraProcessor. It covers the
 * fixed layout, selection reaching every view, the advanced panel, the preset bar and A/B switch
 * click zones, the buttons and their undo steps, tick's change detection and galaxy animation, and
 * the level meters. Each test builds a fresh Content on theme 0 with cleared user files and a
 * started history. Menus it opens are caught by the recorder, so tests can check their anchor and
 * call their completion later. Mouse handlers are called directly with made-up events, and drawing
 * is checked by comparing pixels between renders.
 */
#include "OutsideCallsRecorder.h"
#include "UiTestHelpers.h"

#include "ui/Content.h"
#include "ui/ModuleCatalogue.h"
#include "ui/Seg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltra;
using namespace veltra::test;

namespace
{
// Members are built in declaration order and destroyed in reverse, so the processor exists before
// the Content that is given it and outlives it.
struct ContentTest : ::testing::Test
{
    ThemeGuard themeGuard;
    SharedLogoGuard logoGuard;
    OutsideCallsRecorder outside;
    VeltraProcessor p;
    std::unique_ptr<ui::Content> content;

    // User files are cleared before the Content is built so nothing saved by another test shows
    // up. The history starts last, so undo step counts begin from the state after construction.
    void SetUp() override
    {
        clearUserFiles();
        useTheme (0);
        content = std::make_unique<ui::Content> (p, [] {});
        startHistory (p);
    }

    // The Content is destroyed before the user files are cleared again, while the processor it
    // refers to still exists.
    void TearDown() override
    {
        content.reset();
        clearUserFiles();
    }

    // Only a mouse-up is sent, with no mouse-down, so every test using this relies on Content
    // acting on the release alone.
    void releaseAt (float x, float y) { content->mouseUp (mouseAt (*content, { x, y })); }

    // The index is not checked here; callers stay within the factory list.
    juce::String factoryName (int i) const { return p.presets.factoryPresets[(size_t) i].name; }
};

// The drag and the release carry the press point as their origin, so the knob can measure how far
// it moved. A negative dy drags upward.
void dragKnob (juce::Component& c, float dy)
{
    const juce::Point<float> from (35.0f, 30.0f);
    c.mouseDown (mouseAt (c, from));
    c.mouseDrag (mouseAt (c, from.translated (0.0f, dy), juce::ModifierKeys::leftButtonModifier, true, 1, from));
    c.mouseUp (mouseAt (c, from.translated (0.0f, dy), {}, true, 1, from));
}
} // namespace

// ----------------------------------------------------------------------------------------- Layout

TEST_F (ContentTest, EveryChildSitsAtItsFixedBounds)
{
    // The whole editor is 1200 by 700 at the origin; every bound below is in these coordinates.
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));

    struct Placement
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // The advanced panel starts hidden. Its area, x 256 to 1188, covers both the galaxy view and
    // the side panel it replaces.
    const Placement placements[] = {
        { &content->chainView, { 12, 70, 232, 618 }, true },
        { &content->galaxyView, { 266, 80, 556, 482 }, true },
        { &content->sidePanel, { 844, 70, 344, 502 }, true },
        { &content->advancedPanel, { 256, 70, 932, 502 }, false },
        { &content->initButton, { 410, 11, 34, 34 }, true },
        { &content->presetsButton, { 756, 11, 34, 34 }, true },
        { &content->undoButton, { 1004, 12, 34, 34 }, true },
        { &content->settingsButton, { 1146, 12, 34, 34 }, true },
        { &content->bypassButton, { 1088, 598, 84, 34 }, true },
        { &content->panicButton, { 1088, 640, 84, 34 }, true },
    };
    for (const auto& placement : placements)
    {
        // Each listed child must be a direct child of the content, not nested in another view.
        EXPECT_EQ (placement.child->getParentComponent(), content.get());
        // A button is placed by its frame; a glowing one keeps room for the glow around it.
        const auto* button = dynamic_cast<ui::Button*> (placement.child);
        // Buttons are compared by frame because their bounds also hold room for the glow.
        EXPECT_EQ (button != nullptr ? button->getFrameBounds() : placement.child->getBounds(), placement.bounds)
            << placement.bounds.toString();
        EXPECT_EQ (placement.child->isVisible(), placement.visible) << placement.bounds.toString();
    }

    const char* ids[] = { "m_color", "m_space", "m_width", "m_low", "m_high", "m_vol" };
    // ASSERT rather than EXPECT, since the loop below indexes six entries.
    ASSERT_EQ (content->masterKnobs.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        const auto& knob = *content->masterKnobs[(size_t) i];
        EXPECT_EQ (knob.paramId, ids[i]);
        // Knob i sits at x 384 + 70·i, so m_vol (i = 5) spans 734 to 804.
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (384 + 70 * i, 594, 70, 88));
        EXPECT_EQ (knob.dialSize, 54.0f);
        EXPECT_TRUE (knob.isVisible());
        EXPECT_EQ (knob.accent(), qel::getCurrentTheme().colour (22));
    }

    struct Look
    {
        ui::Button* button;
        int kind, icon;
        const char* text;
    };
    const Look looks[] = {
        { &content->initButton, 1, 1, "" },     { &content->presetsButton, 1, 2, "" },
        { &content->undoButton, 0, 3, "" },     { &content->settingsButton, 0, 4, "" },
        { &content->bypassButton, 5, 0, "Bypass" }, { &content->panicButton, 4, 0, "Pánico" },
    };
    for (const auto& look : looks)
    {
        EXPECT_EQ (look.button->kind, look.kind);
        EXPECT_EQ (look.button->icon, look.icon);
        // The panic label holds a non-ASCII letter, so the expected text is decoded from UTF-8.
        EXPECT_EQ (look.button->text, juce::String::fromUTF8 (look.text));
    }

    // The starting selection is module 3; the advanced test below shows its hint naming Delay.
    EXPECT_EQ (content->selectedModule, 3);
    EXPECT_EQ (content->sidePanel.moduleIndex, 3);
    EXPECT_EQ (content->chainView.selected, 3);
}

TEST_F (ContentTest, SelectReachesEveryView)
{
    content->select (5);
    EXPECT_EQ (content->selectedModule, 5);
    EXPECT_EQ (content->chainView.selected, 5);
    EXPECT_EQ (content->galaxyView.selected, 5);
    EXPECT_EQ (content->sidePanel.moduleIndex, 5);

    // The chain view's callback reaches the side panel just as select does.
    content->chainView.onSelect (8);
    EXPECT_EQ (content->sidePanel.moduleIndex, 8);
}

TEST_F (ContentTest, AdvancedPanelTakesTheCentreAndTheHintNamesTheModule)
{
    // Hint texts are compared verbatim, in Spanish.
    const juce::String normal ("Arrastra para cambiar el orden. Toca un efecto para editarlo.");
    EXPECT_EQ (content->chainView.hint, normal);

    // Opening goes to the currently selected module (3) and hides the galaxy and the side panel.
    content->sidePanel.onAdvanced();
    EXPECT_TRUE (content->advancedPanel.isVisible());
    EXPECT_FALSE (content->galaxyView.isVisible());
    EXPECT_FALSE (content->sidePanel.isVisible());
    EXPECT_EQ (content->advancedPanel.moduleIndex, 3);
    EXPECT_EQ (content->chainView.hint, "Advanced de Delay abierto. Toca otro efecto para editarlo.");

    // Selecting while the panel is open retargets it instead of closing it, and the hint follows.
    content->select (5);
    EXPECT_EQ (content->advancedPanel.moduleIndex, 5);
    EXPECT_EQ (content->chainView.hint, "Advanced de Nova abierto. Toca otro efecto para editarlo.");

    // Closing brings back the normal views and hint but keeps the selection made meanwhile.
    content->advancedPanel.onClose();
    EXPECT_FALSE (content->advancedPanel.isVisible());
    EXPECT_TRUE (content->galaxyView.isVisible());
    EXPECT_TRUE (content->sidePanel.isVisible());
    EXPECT_EQ (content->chainView.hint, normal);
    EXPECT_EQ (content->selectedModule, 5);
}

TEST_F (ContentTest, AdvancedResetPutsTheModuleBackAsOneUndoStep)
{
    // The history is restarted after these settings, so only the reset itself can add an undo
    // step.
    setRaw (p, "dly_fb", 0.9f);
    setRaw (p, "dly_mix", 0.9f);
    setRaw (p, "dly_on", 1.0f);
    startHistory (p);

    // The reset leaves the module's on switch alone, as the check of dly_on shows.
    content->advancedPanel.onReset (3);
    for (auto* id : { "dly_fb", "dly_mix" })
    {
        auto* param = p.apvts.getParameter (id);
        // Compared in normalised values, where the default is known without the parameter's range.
        EXPECT_NEAR (param->getValue(), param->getDefaultValue(), 1.0e-5) << id;
    }
    EXPECT_EQ (raw (p, "dly_on"), 1.0f);
    EXPECT_EQ (undoSteps (p), 1);
}

// ----------------------------------------------------------------------------------------- Preset bar and A/B

TEST_F (ContentTest, PresetBarZonesStepOrOpenTheMenu)
{
    // The bar spans x 450 to 750 and y 11 to 45, end exclusive. Back covers 450 to 476, menu 476
    // to 724 inclusive, and forward the rest. For example, 475.9 steps back, 476.0 and 724.0 open
    // the menu, 724.1 steps forward, and 449.9 and 750.0 miss.
    enum Action { nothing, back, menu, forward };
    struct Case
    {
        float x, y;
        Action action;
    };
    const Case cases[] = {
        { 475.9f, 28.0f, back },  { 476.0f, 28.0f, menu },    { 724.0f, 28.0f, menu },  { 724.1f, 28.0f, forward },
        { 450.0f, 28.0f, back },  { 749.9f, 28.0f, forward }, { 449.9f, 28.0f, nothing }, { 750.0f, 28.0f, nothing },
        { 600.0f, 11.0f, menu },  { 600.0f, 44.9f, menu },    { 600.0f, 10.9f, nothing }, { 600.0f, 45.0f, nothing },
        { 300.0f, 300.0f, nothing },
    };

    for (const auto& c : cases)
    {
        // Reloading preset 1 for every case stops a step from an earlier case carrying over. Back
        // lands on factory preset 0, forward on 2.
        p.presets.loadFactoryPreset (1);
        outside.menus.clear();
        releaseAt (c.x, c.y);

        const auto expectedName = c.action == back ? factoryName (0) : c.action == forward ? factoryName (2) : factoryName (1);
        EXPECT_EQ (p.presets.currentPresetName, expectedName) << c.x << ", " << c.y;
        ASSERT_EQ (outside.menus.size(), c.action == menu ? 1u : 0u) << c.x << ", " << c.y;
        if (c.action == menu)
        {
            // A click on the bar anchors the menu at the content itself, unlike the presets button
            // below.
            EXPECT_EQ (outside.menus[0].target, content.get());
        }
    }
}

TEST_F (ContentTest, PresetMenuCompletionRefreshesOnlyWhileTheContentLives)
{
    // The completion is copied out so it can still be called after the content is gone.
    releaseAt (600.0f, 28.0f);
    ASSERT_EQ (outside.menus.size(), 1u);
    auto done = outside.menus[0].done;

    // Item 1 loads "Default" and item 2 loads factory preset 1, as the two checks show.
    done (1);
    EXPECT_EQ (p.presets.currentPresetName, "Default");

    content.reset();
    done (2);   // loads, and the refresh that follows finds no content
    EXPECT_EQ (p.presets.currentPresetName, factoryName (1));
}

TEST_F (ContentTest, PresetsButtonOpensTheMenuAtItself)
{
    content->presetsButton.onClick();
    ASSERT_EQ (outside.menus.size(), 1u);
    EXPECT_EQ (outside.menus[0].target, &content->presetsButton);
}

// The switch spans x 934 to 996 and y 14 to 44, end exclusive, with A below x 965 and B from there
// on. Each case runs from both slots, and a miss must leave the slot where it was.
TEST_F (ContentTest, AbSwitchHalvesMeetAt965)
{
    struct Case
    {
        float x, y;
        int slot;   // -1: the click misses the switch
    };
    const Case cases[] = {
        { 964.9f, 30.0f, 0 }, { 965.0f, 30.0f, 1 }, { 934.0f, 30.0f, 0 }, { 995.9f, 30.0f, 1 },
        { 996.0f, 30.0f, -1 }, { 933.9f, 30.0f, -1 }, { 950.0f, 14.0f, 0 }, { 980.0f, 43.9f, 1 },
        { 980.0f, 13.9f, -1 }, { 980.0f, 44.0f, -1 },
    };

    for (const auto& c : cases)
    {
        for (int start : { 0, 1 })
        {
            p.switchAbSlot (start);
            releaseAt (c.x, c.y);
            EXPECT_EQ (p.abSlot, c.slot < 0 ? start : c.slot) << c.x << ", " << c.y << " from " << start;
        }
    }
}

TEST_F (ContentTest, AbSwitchKeepsTwoSettings)
{
    // The first switch to B copies the current settings, so B starts with 0.3.
    setRaw (p, "sat_drive", 0.3f);
    releaseAt (980.0f, 30.0f);   // first visit to B keeps the current settings
    EXPECT_EQ (p.abSlot, 1);
    EXPECT_NEAR (raw (p, "sat_drive"), 0.3f, 1.0e-5);

    setRaw (p, "sat_drive", 0.7f);
    // The reversed order is changed while B is active, so returning to A must bring back both A's
    // drive and its original order. The A/B switch itself adds no undo steps.
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    releaseAt (950.0f, 30.0f);
    EXPECT_EQ (p.abSlot, 0);
    EXPECT_NEAR (raw (p, "sat_drive"), 0.3f, 1.0e-5);
    EXPECT_EQ (p.getChainOrder()[0], 0);
    EXPECT_EQ (undoSteps (p), 0);

    releaseAt (950.0f, 30.0f);   // the active half: nothing switches
    EXPECT_EQ (p.abSlot, 0);
    // Going back to B restores what was set while B was active: drive 0.7 and the reversed order.
    releaseAt (980.0f, 30.0f);
    EXPECT_NEAR (raw (p, "sat_drive"), 0.7f, 1.0e-5);
    EXPECT_EQ (p.getChainOrder()[0], 9);
}

TEST_F (ContentTest, ActiveAbHalfIsFilled)
{
    // Every theme is checked. Light themes fill with colour 32 and dark ones with it 5% brighter.
    // The point x 941 lies in the A half and x 972 in the B half, both at y 22.
    for (int theme = 0; theme < qel::numThemes; ++theme)
    {
        useTheme (theme);
        p.abSlot = 0;
        const auto a = render (*content);
        p.abSlot = 1;
        const auto b = render (*content);

        const auto& t = qel::getCurrentTheme();
        const auto fill = t.isLight ? t.colour (32) : t.colour (32).brighter (0.05f);
        EXPECT_LE (colourDistance (a.getPixelAt (941, 22), fill), 3) << theme;
        EXPECT_LE (colourDistance (b.getPixelAt (972, 22), fill), 3) << theme;
        // The other half shows the bare card.
        EXPECT_LE (colourDistance (a.getPixelAt (972, 22), b.getPixelAt (941, 22)), 3) << theme;
        EXPECT_GT (colourDistance (a.getPixelAt (972, 22), fill), 3) << theme;
    }
    p.abSlot = 0;
}

TEST_F (ContentTest, PresetSubtitleTellsFactoryNamesExactly)
{
    // The subtitle strip shares the menu zone's width (476 to 724) and lies just below the name.
    const juce::Rectangle<int> subtitle (476, 33, 248, 9);
    auto subtitleOf = [&] (const juce::String& name)
    {
        // Only the name is set; no preset is loaded, so the subtitle depends on the name alone.
        p.presets.currentPresetName = name;
        return render (*content).getClippedImage (subtitle).createCopy();
    };
    // This compares pixel by pixel and expects both images to be the same size.
    auto same = [] (const juce::Image& x, const juce::Image& y)
    {
        for (int j = 0; j < x.getHeight(); ++j)
            for (int i = 0; i < x.getWidth(); ++i)
                if (x.getPixelAt (i, j) != y.getPixelAt (i, j))
                    return false;
        return true;
    };

    const auto factory = subtitleOf (factoryName (1));
    // Two factory names give the same subtitle and a user name a different one. A lowercased
    // factory name draws like the user name, so the factory match is case sensitive.
    EXPECT_TRUE (same (factory, subtitleOf (factoryName (4))));
    const auto mine = subtitleOf ("Mine");
    EXPECT_FALSE (same (factory, mine));
    EXPECT_TRUE (same (mine, subtitleOf (factoryName (1).toLowerCase())));
}

// ----------------------------------------------------------------------------------------- Buttons

TEST_F (ContentTest, PanicRequestsTheResetAndTouchesNothingElse)
{
    // The hash covers every normalised parameter value, so an unchanged hash means panic set no
    // parameter.
    const float hash = content->parameterHash();
    click (content->panicButton, 40.0f, 17.0f);
    EXPECT_TRUE (p.resetRequested.load());
    EXPECT_EQ (content->parameterHash(), hash);
    EXPECT_EQ (undoSteps (p), 0);
}

// Lit, the bypass button glows all round its rounded frame; nothing cuts the glow at the frame's edge.
TEST_F (ContentTest, LitBypassGlowIsDrawnWholeAroundItsRoundedFrame)
{
    const auto frame = content->bypassButton.getFrameBounds();
    ASSERT_EQ (frame, juce::Rectangle<int> (1088, 598, 84, 34));

    setRaw (p, "m_bypass", 0.0f);
    const auto off = render (*content);
    setRaw (p, "m_bypass", 1.0f);
    const auto on = render (*content);
    // This is the same theme colour the master knobs use as their accent.
    const auto glowColour = qel::getCurrentTheme().colour (22);
    if (const auto folder = snapshotFolder(); folder != juce::File())
        savePng (on.getClippedImage (frame.expanded (16)).rescaled (frame.getWidth() * 4 + 128, frame.getHeight() * 4 + 128,
                                                                   juce::Graphics::lowResamplingQuality),
                 folder.getChildFile ("bypass-lit.png"));
    // The glow at a pixel is its colour distance between the lit and unlit renders, so only what
    // the bypass state changes counts.
    auto glow = [&] (int x, int y) { return colourDistance (on.getPixelAt (x, y), off.getPixelAt (x, y)); };

    // r and b are the last pixels inside the frame, so r + 1 and b + 1 are the first outside it.
    const int l = frame.getX(), t = frame.getY(), r = frame.getRight() - 1, b = frame.getBottom() - 1;
    const int cx = frame.getCentreX(), cy = frame.getCentreY();

    // The first pixel outside each edge and each corner takes on the glow colour.
    const juce::Point<int> justOutside[] = { { l - 1, cy }, { r + 1, cy }, { cx, t - 1 }, { cx, b + 1 },
                                             { l - 1, t - 1 }, { r + 1, t - 1 }, { l - 1, b + 1 }, { r + 1, b + 1 } };
    for (auto at : justOutside)
    {
        EXPECT_GE (glow (at.x, at.y), 8) << at.toString();
        // A glowing pixel must move towards the glow colour, not merely change.
        EXPECT_LT (colourDistance (on.getPixelAt (at.x, at.y), glowColour),
                   colourDistance (off.getPixelAt (at.x, at.y), glowColour)) << at.toString();
    }

    // Outward it fades and is gone 9 units out.
    EXPECT_GT (glow (cx, t - 1), glow (cx, t - 4));
    EXPECT_GT (glow (cx, t - 4), glow (cx, t - 6));
    EXPECT_GT (glow (cx, t - 6), 0);
    // Still lit at 6 units out, gone at 9.
    EXPECT_EQ (glow (cx, t - 9), 0);
    EXPECT_EQ (glow (l - 9, cy), 0);

    // Its corners are round: 5 units out from an edge it shows, 5 out along both axes from a corner not.
    EXPECT_GT (glow (l - 5, cy), 0);
    EXPECT_GT (glow (cx, b + 5), 0);
    // A corner 5 units out on both axes is about 7.1 units away diagonally. A square glow would
    // still reach it, since 5 is under 9 on each axis, so darkness there shows the corners are
    // rounded.
    for (auto corner : { juce::Point<int> (l - 5, t - 5), { r + 5, t - 5 }, { l - 5, b + 5 }, { r + 5, b + 5 } })
        EXPECT_EQ (glow (corner.x, corner.y), 0) << corner.toString();
}

// The room left for the glow takes no clicks: they reach the content, as they did before.
TEST_F (ContentTest, TheBypassGlowTakesNoClicks)
{
    // JUCE hit testing skips invisible components, so the content must be visible for
    // getComponentAt to find anything.
    content->setVisible (true);
    const auto frame = content->bypassButton.getFrameBounds();
    // Inside the frame the button takes the hit. Two units outside, still within the button's own
    // bounds, the content does.
    EXPECT_EQ (content->getComponentAt (frame.getX() + 1, frame.getY() + 1), &content->bypassButton);
    EXPECT_EQ (content->getComponentAt (frame.getX() - 2, frame.getCentreY()), content.get());
    EXPECT_EQ (content->getComponentAt (frame.getCentreX(), frame.getBottom() + 2), content.get());

    // A release on the glow room, within the button's own bounds, does not toggle.
    const auto room = content->bypassButton.getLocalArea (content.get(), frame).getPosition() - juce::Point<int> (2, 2);
    click (content->bypassButton, (float) room.x, (float) room.y);
    EXPECT_EQ (raw (p, "m_bypass"), 0.0f);
}

TEST_F (ContentTest, BypassTogglesAsOneUndoStepEach)
{
    ASSERT_EQ (raw (p, "m_bypass"), 0.0f);
    EXPECT_FALSE (content->bypassButton.isOn());

    click (content->bypassButton, 40.0f, 17.0f);
    EXPECT_EQ (raw (p, "m_bypass"), 1.0f);
    EXPECT_TRUE (content->bypassButton.isOn());
    EXPECT_EQ (undoSteps (p), 1);

    click (content->bypassButton, 40.0f, 17.0f);
    EXPECT_EQ (raw (p, "m_bypass"), 0.0f);
    EXPECT_EQ (undoSteps (p), 2);

    // Undo reverts only the last toggle, so bypass returns to on, not to the starting off.
    click (content->undoButton, 17.0f, 17.0f);
    EXPECT_EQ (raw (p, "m_bypass"), 1.0f);
}

TEST_F (ContentTest, UndoTakesBackAKnobTurn)
{
    // Index 5 is m_vol, following the knob order checked in the layout test.
    auto& knob = *content->masterKnobs[5];
    const float before = raw (p, "m_vol");
    dragKnob (knob, -40.0f);
    const float turned = raw (p, "m_vol");
    ASSERT_NE (turned, before);
    EXPECT_EQ (undoSteps (p), 1);

    click (content->undoButton, 17.0f, 17.0f);
    EXPECT_NEAR (raw (p, "m_vol"), before, 1.0e-5);

    // With nothing left to undo the button changes nothing.
    click (content->undoButton, 17.0f, 17.0f);
    EXPECT_NEAR (raw (p, "m_vol"), before, 1.0e-5);
}

TEST_F (ContentTest, InitLoadsDefaultAndTheModuleOrderEvenWhenAlreadyCurrent)
{
    // Preset 0 is loaded first, so Init must still reset order and values even when the current
    // preset may already be the one it loads.
    p.presets.loadFactoryPreset (0);
    p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    setRaw (p, "sat_drive", 0.91f);

    click (content->initButton, 17.0f, 17.0f);
    EXPECT_EQ (p.presets.currentPresetName, "Default");
    EXPECT_EQ (p.getChainOrder(), (VeltraProcessor::ChainOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    auto* drive = p.apvts.getParameter ("sat_drive");
    EXPECT_NEAR (drive->getValue(), drive->getDefaultValue(), 1.0e-5);
}

// ----------------------------------------------------------------------------------------- Tick

TEST_F (ContentTest, TickNoticesParameterPresetAndOrderChanges)
{
    // -1 before the first tick, so the first tick always records.
    EXPECT_EQ (content->lastParamHash, -1.0f);
    content->tick();
    EXPECT_EQ (content->lastParamHash, content->parameterHash());
    EXPECT_EQ (content->lastPresetName, p.presets.currentPresetName);
    EXPECT_EQ (content->lastChainOrder, p.getChainOrder());

    // The drive is flipped to a value far from the current one so the hash surely changes.
    setRaw (p, "sat_drive", raw (p, "sat_drive") > 0.5f ? 0.1f : 0.9f);
    EXPECT_NE (content->lastParamHash, content->parameterHash());
    content->tick();
    EXPECT_EQ (content->lastParamHash, content->parameterHash());

    // Only the name changes, yet tick still records it.
    p.presets.currentPresetName = "Only The Name";
    content->tick();
    EXPECT_EQ (content->lastPresetName, "Only The Name");

    p.setChainOrder ({ 1, 0, 2, 3, 4, 5, 6, 7, 8, 9 });
    content->tick();
    EXPECT_EQ (content->lastChainOrder[0], 1);

    // A NaN hash always counts as a change.
    content->lastParamHash = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal to every value, including itself, so this tick must record the hash
    // again.
    content->tick();
    EXPECT_EQ (content->lastParamHash, content->parameterHash());
}

TEST_F (ContentTest, ParameterHashFollowsEveryNormalisedValue)
{
    // The hash is rebuilt here with the same float steps in the same order, so exact equality
    // holds. Each earlier value is weighted by 1.0001 more, so for values a then b, h = b +
    // a·1.0001 and order matters.
    float h = 0.0f;
    for (auto* param : p.getParameters())
        h = param->getValue() + h * 1.0001f;
    EXPECT_EQ (content->parameterHash(), h);
    EXPECT_EQ (p.getParameters().size(), 143);

    // The last parameter in the order counts too.
    auto* last = p.getParameters().getLast();
    // The last parameter is pushed across 0.5 so its change is large and the hash moves.
    last->setValueNotifyingHost (last->getValue() > 0.5f ? 0.0f : 1.0f);
    EXPECT_NE (content->parameterHash(), h);
}

TEST_F (ContentTest, TickAdvancesTheGalaxyFromTheOutputLevels)
{
    auto& galaxy = content->galaxyView;
    galaxy.orbitTime = 0.0;
    galaxy.diskAngle = 0.0;
    galaxy.energy = 0.0f;
    p.outputLevels[0] = 0.5f;
    p.outputLevels[1] = 0.8f;

    content->tick();
    // Each tick advances by 1/30 s.
    const double d = 1.0 / 30.0;
    EXPECT_DOUBLE_EQ (galaxy.orbitTime, d);
    EXPECT_DOUBLE_EQ (galaxy.diskAngle, 0.035 * d);
    // Energy becomes the louder output level (0.8) times 0.15, which is 0.12.
    EXPECT_FLOAT_EQ (galaxy.energy, 0.8f * 0.15f);

    content->tick();
    // The first tick turned the disk at the base rate 0.035, using the energy from before that
    // tick (0). The second adds 0.12·0.05 to that rate.
    EXPECT_DOUBLE_EQ (galaxy.diskAngle, 0.035 * d + ((double) (0.8f * 0.15f) * 0.05 + 0.035) * d);

    // Energy above 1 turns the disk no faster than 1 does.
    galaxy.energy = 4.0f;
    const double angle = galaxy.diskAngle;
    content->tick();
    // With energy clamped to 1, the rate is 0.05 + 0.035 per second.
    EXPECT_DOUBLE_EQ (galaxy.diskAngle - angle, (0.05 + 0.035) * d);

    // Behind the advanced panel the galaxy rests and the display's clock runs.
    content->sidePanel.onAdvanced();
    const double orbit = galaxy.orbitTime;
    const double displayTime = content->advancedPanel.display.time;
    content->tick();
    EXPECT_EQ (galaxy.orbitTime, orbit);
    EXPECT_DOUBLE_EQ (content->advancedPanel.display.time, displayTime + d);
}

// ----------------------------------------------------------------------------------------- Meters

TEST_F (ContentTest, MeterFractionTable)
{
    // Every row fits a decibel line: -60 dB (0.001) and below fill 0, and 0 dB (1.0) and above
    // fill 1. 0.1 is -20 dB, giving 40/60 = 2/3. Non-finite and non-positive levels fill nothing.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float level, fraction;
    };
    const Case cases[] = {
        { 0.0f, 0.0f }, { -0.5f, 0.0f }, { std::nanf (""), 0.0f }, { inf, 0.0f }, { -inf, 0.0f },
        { 0.001f, 0.0f }, { 0.0001f, 0.0f }, { 0.1f, 2.0f / 3.0f }, { 1.0f, 1.0f }, { 3.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ui::Content::meterFraction (c.level), c.fraction, 1.0e-5) << c.level;
}

TEST_F (ContentTest, MetersFillTheirBarsFromThePublishedLevels)
{
    const auto empty = render (*content);

    p.inputLevels[0] = 0.1f;    // two thirds: from y 635.7 down to 661
    p.inputLevels[1] = 1.0f;    // full: 623 to 661
    p.outputLevels[0] = 0.001f;
    p.outputLevels[1] = std::numeric_limits<float>::quiet_NaN();
    const auto lit = render (*content);

    // Anti-aliasing can shift a pixel slightly, so only a distance above 6 counts as lit.
    auto changed = [&] (int x, int y) { return colourDistance (empty.getPixelAt (x, y), lit.getPixelAt (x, y)) > 6; };

    // The left input bar (x 310) is lit at 637, below the 635.7 top, but not at 633.
    EXPECT_TRUE (changed (310, 650));
    EXPECT_TRUE (changed (310, 637));
    EXPECT_FALSE (changed (310, 633));
    EXPECT_TRUE (changed (345, 625));
    EXPECT_TRUE (changed (345, 659));
    EXPECT_FALSE (changed (345, 664));
    EXPECT_FALSE (changed (327, 650));   // the gap between the bars
    // Both output bars stay dark: 0.001 is at the bottom of the scale and NaN fills nothing.
    EXPECT_FALSE (changed (1015, 655));
    EXPECT_FALSE (changed (1050, 640));

    p.outputLevels[0] = std::numeric_limits<float>::infinity();
    p.outputLevels[1] = 0.5f;
    const auto out = render (*content);
    // Infinity leaves the left output bar exactly as empty, while 0.5 lights the right one.
    EXPECT_EQ (out.getPixelAt (1015, 655), empty.getPixelAt (1015, 655));
    EXPECT_GT (colourDistance (out.getPixelAt (1050, 655), empty.getPixelAt (1050, 655)), 6);

    // The bar colour runs from theme colour 49 at the bottom towards 50.
    const auto& t = qel::getCurrentTheme();
    // Just above the bar's bottom the colour stays within 30 of theme colour 49.
    EXPECT_LE (colourDistance (lit.getPixelAt (345, 660), t.colour (49)), 30);
}
