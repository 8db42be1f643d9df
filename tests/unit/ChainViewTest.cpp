#include "UiTestHelpers.h"

#include "processor/ParamTable.h"
#include "ui/ChainView.h"
#include "ui/ModuleCatalogue.h"
#include "ui/Seg.h"

#include <gtest/gtest.h>

using namespace veltra;
using namespace veltra::test;

namespace
{
using Order = VeltraProcessor::ChainOrder;

constexpr Order defaultOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
constexpr Order reversedOrder { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };

struct ChainViewTest : ::testing::Test
{
    VeltraProcessor p;
    ThemeGuard themeGuard;
    std::unique_ptr<ui::ChainView> view;
    std::vector<int> selections;
    int orderChanges = 0;

    void SetUp() override
    {
        useTheme (0);
        setAllModules (p, true);
        p.setChainOrder (defaultOrder);
        view = std::make_unique<ui::ChainView> (p);
        view->setBounds (0, 0, 232, 618);
        view->onSelect = [this] (int m) { selections.push_back (m); };
        view->onOrderChanged = [this] { ++orderChanges; };
        startHistory (p);
    }

    juce::MouseEvent dragEvent (juce::Point<float> from, juce::Point<float> to)
    {
        return mouseAt (*view, to, juce::ModifierKeys::leftButtonModifier, true, 1, from);
    }

    // Press, move along the path, release at its end (as JUCE delivers a left-button gesture).
    void gesture (juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        view->mouseDown (mouseAt (*view, from));
        juce::Point<float> last = from;
        for (auto to : path)
        {
            view->mouseDrag (dragEvent (from, to));
            last = to;
        }
        view->mouseUp (mouseAt (*view, last, {}, from != last, 1, from));
    }

    void menu (int module, int result)
    {
        ui::ChainView::menuResult (juce::Component::SafePointer<juce::Component> (view.get()), module, result);
    }

    void expectIdle()
    {
        EXPECT_EQ (view->pressedModule, -1);
        EXPECT_EQ (view->pressedPosition, -1);
        EXPECT_EQ (view->dragModule, -1);
    }
};

float rowCentre (int position)
{
    return 46.0f + 52.0f * (float) position + 23.0f;
}

TEST_F (ChainViewTest, HitTestFollowsTheSlotsAndLeavesTheGaps)
{
    struct Case { float x, y; int position; };
    const Case cases[] = {
        { 12.0f, 46.0f, 0 },   { 219.9f, 91.9f, 0 }, { 100.0f, 92.0f, 0 },  // the bottom edge still belongs to the row
        { 100.0f, 92.5f, -1 }, { 100.0f, 97.9f, -1 }, { 100.0f, 98.0f, 1 },
        { 11.9f, 66.0f, -1 },  { 220.0f, 66.0f, -1 }, { 100.0f, 45.9f, -1 },
        { 100.0f, 514.0f, 9 }, { 100.0f, 560.0f, 9 }, { 100.0f, 560.5f, -1 },
        { 100.0f, 566.0f, -1 }, { 100.0f, 600.0f, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (view->rowAt ({ c.x, c.y }), c.position) << c.x << ", " << c.y;
}

TEST_F (ChainViewTest, DraggingTheFirstRowToTheFourthSlotStoresTheNewOrder)
{
    // Press 20 units below the top of position 0, then drag the row top to slot 3 (y = 202).
    const juce::Point<float> from (100.0f, 66.0f);
    view->mouseDown (mouseAt (*view, from));
    EXPECT_FLOAT_EQ (view->grabOffset, 20.0f);
    EXPECT_EQ (view->pressedModule, 0);

    view->mouseDrag (dragEvent (from, { 100.0f, 150.0f }));
    view->mouseDrag (dragEvent (from, { 100.0f, 222.0f }));
    EXPECT_EQ (view->dragModule, 0);
    EXPECT_EQ (view->dropPosition, 3);

    // Nothing is stored before the release, but the rows already make room.
    EXPECT_EQ (p.getChainOrder(), defaultOrder);
    EXPECT_EQ (view->displayOrder(), (Order { 1, 2, 3, 0, 4, 5, 6, 7, 8, 9 }));

    view->mouseUp (mouseAt (*view, { 100.0f, 222.0f }, {}, true, 1, from));

    EXPECT_EQ (p.getChainOrder(), (Order { 1, 2, 3, 0, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ (orderChanges, 1);
    EXPECT_TRUE (selections.empty());
    EXPECT_FLOAT_EQ (view->rowY[0], 202.0f);
    expectIdle();
}

TEST_F (ChainViewTest, DraggingAModuleUpKeepsTheOthersInOrder)
{
    p.setChainOrder (reversedOrder);
    // Module 2 sits at position 7; drop it at position 1.
    const juce::Point<float> from (60.0f, rowCentre (7));
    gesture (from, { { 60.0f, rowCentre (4) }, { 60.0f, rowCentre (1) + 10.0f } });

    EXPECT_EQ (p.getChainOrder(), (Order { 9, 2, 8, 7, 6, 5, 4, 3, 1, 0 }));
    EXPECT_EQ (orderChanges, 1);
}

TEST_F (ChainViewTest, DropPositionIsClampedWhenTheMouseLeavesTheView)
{
    const juce::Point<float> from (100.0f, rowCentre (2));
    view->mouseDown (mouseAt (*view, from));
    view->mouseDrag (dragEvent (from, { 100.0f, 2000.0f }));
    EXPECT_EQ (view->dropPosition, 9);
    view->mouseDrag (dragEvent (from, { 100.0f, -500.0f }));
    EXPECT_EQ (view->dropPosition, 0);
    view->mouseUp (mouseAt (*view, { 100.0f, -500.0f }, {}, true, 1, from));

    EXPECT_EQ (p.getChainOrder(), (Order { 2, 0, 1, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST_F (ChainViewTest, AMoveWithinTheThresholdIsAClick)
{
    struct Case { float dx, dy; bool drags; };
    const Case cases[] = {
        { 0.0f, 0.0f, false }, { 0.0f, 3.0f, false }, { 3.0f, 3.0f, false },   // 4.24 rounds to 4
        { 0.0f, 4.4f, false }, { 0.0f, 4.6f, true },  { -5.0f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        selections.clear();
        orderChanges = 0;
        const juce::Point<float> from (100.0f, rowCentre (4));
        gesture (from, { from.translated (c.dx, c.dy) });

        if (c.drags)
        {
            // Dropped at its old place: the unchanged order is stored and announced, nothing is selected.
            EXPECT_EQ (orderChanges, 1) << c.dx << ", " << c.dy;
            EXPECT_TRUE (selections.empty());
        }
        else
        {
            EXPECT_EQ (orderChanges, 0) << c.dx << ", " << c.dy;
            EXPECT_EQ (selections, std::vector<int> { 4 });
        }
        EXPECT_EQ (p.getChainOrder(), defaultOrder);
        expectIdle();
    }
}

TEST_F (ChainViewTest, ClickSelectsTheModuleAtThatPosition)
{
    p.setChainOrder (reversedOrder);
    click (*view, 100.0f, rowCentre (2));
    EXPECT_EQ (selections, std::vector<int> { 7 });
}

TEST_F (ChainViewTest, ReleaseOverAnotherRowOnlyClearsThePress)
{
    view->mouseDown (mouseAt (*view, { 100.0f, rowCentre (0) }));
    view->mouseUp (mouseAt (*view, { 100.0f, rowCentre (1) }));
    EXPECT_TRUE (selections.empty());
    EXPECT_EQ (undoSteps (p), 0);
    expectIdle();
}

TEST_F (ChainViewTest, SwitchStripTogglesTheModuleAndSelectsIt)
{
    struct Case { float x; bool toggles; bool selects; };
    const Case cases[] = {
        { 186.0f, false, true }, { 186.5f, true, true }, { 200.0f, true, true },
        { 219.9f, true, true },  { 220.0f, false, false }, { 150.0f, false, true },
    };

    for (const auto& c : cases)
    {
        selections.clear();
        setRaw (p, "foc_on", 1.0f);
        startHistory (p);

        click (*view, c.x, rowCentre (8));

        EXPECT_EQ (raw (p, "foc_on") < 0.5f, c.toggles) << c.x;
        EXPECT_EQ (undoSteps (p), c.toggles ? 1 : 0) << c.x;
        EXPECT_EQ (selections, c.selects ? std::vector<int> { 8 } : std::vector<int> {}) << c.x;
    }

    // Off switches back on.
    click (*view, 200.0f, rowCentre (8));
    EXPECT_LT (raw (p, "foc_on"), 0.5f);
    click (*view, 200.0f, rowCentre (8));
    EXPECT_GT (raw (p, "foc_on"), 0.5f);
}

TEST_F (ChainViewTest, PressesOutsideTheRowsDoNothing)
{
    const juce::Point<float> points[] = {
        { 100.0f, 94.0f }, { 100.0f, 460.0f }, { 5.0f, 66.0f }, { 225.0f, 66.0f },
        { 100.0f, 30.0f }, { 100.0f, 563.0f }, { 100.0f, 600.0f },
    };

    for (auto from : points)
    {
        gesture (from, { from.translated (0.0f, 80.0f), from.translated (0.0f, 200.0f) });
        EXPECT_TRUE (selections.empty()) << from.x << ", " << from.y;
        EXPECT_EQ (orderChanges, 0);
        expectIdle();
    }

    EXPECT_EQ (p.getChainOrder(), defaultOrder);
    EXPECT_EQ (undoSteps (p), 0);
}

TEST_F (ChainViewTest, RowsGlideIntoTheirSlots)
{
    // The first tick places every row in its slot at once.
    view->tick();
    for (int m = 0; m < numModules; ++m)
        EXPECT_FLOAT_EQ (view->rowY[m], 46.0f + 52.0f * (float) m);

    // Let go 8 units below slot 3: the row covers 35 % of the way per tick and snaps within 0.3.
    const juce::Point<float> from (100.0f, 66.0f);
    gesture (from, { { 100.0f, 230.0f } });
    EXPECT_FLOAT_EQ (view->rowY[0], 210.0f);
    EXPECT_FLOAT_EQ (view->rowY[3], 202.0f);   // module 3 glides up to position 2 from the next tick on

    view->tick();
    EXPECT_NEAR (view->rowY[0], 210.0f - 8.0f * 0.35f, 1.0e-4f);

    int ticks = 1;
    while (view->rowY[0] != 202.0f && ticks < 100)
    {
        view->tick();
        ++ticks;
    }
    EXPECT_FLOAT_EQ (view->rowY[0], 202.0f);
    EXPECT_GT (ticks, 5);
    EXPECT_LT (ticks, 20);
}

TEST_F (ChainViewTest, MenuTogglesTheModule)
{
    menu (6, 1);
    EXPECT_LT (raw (p, "flt_on"), 0.5f);
    EXPECT_EQ (undoSteps (p), 1);
    menu (6, 1);
    EXPECT_GT (raw (p, "flt_on"), 0.5f);
    EXPECT_EQ (selections, (std::vector<int> { 6, 6 }));
}

TEST_F (ChainViewTest, MenuSoloSwapsTheSoloedModule)
{
    menu (2, 2);
    EXPECT_EQ (p.soloIndex.load(), 2);
    menu (5, 2);
    EXPECT_EQ (p.soloIndex.load(), 5);
    menu (5, 2);
    EXPECT_EQ (p.soloIndex.load(), -1);
    EXPECT_EQ (undoSteps (p), 0);
    EXPECT_EQ (selections, (std::vector<int> { 2, 5, 5 }));
}

TEST_F (ChainViewTest, MenuResetOfMotionIsOneUndoStepAndKeepsItsSwitch)
{
    const juce::String ids[] = { "mot_rate", "mot_shape", "mot_s0", "mot_s1", "mot_s15", "mot_mix" };
    setRaw (p, "mot_on", 1.0f);
    setRaw (p, "sat_drive", 0.9f);
    for (const auto& id : ids)
    {
        const auto* spec = findParamSpec (id);
        ASSERT_NE (spec, nullptr);
        setRaw (p, id, spec->defaultValue > 0.5f * (spec->minValue + spec->maxValue) ? spec->minValue : spec->maxValue);
    }
    startHistory (p);
    const float driveBefore = raw (p, "sat_drive");
    const float rateBefore = raw (p, "mot_rate");

    menu (7, 3);

    for (const auto& spec : getParamSpecs())
    {
        const juce::String id (spec.id);
        if (id.startsWith ("mot_") && id != "mot_on")
        {
            EXPECT_NEAR (raw (p, id), spec.defaultValue, 1.0e-5f) << spec.id;
        }
    }
    EXPECT_GT (raw (p, "mot_on"), 0.5f);   // default is off: the switch was left alone
    EXPECT_FLOAT_EQ (raw (p, "sat_drive"), driveBefore);
    EXPECT_EQ (undoSteps (p), 1);
    EXPECT_EQ (selections, std::vector<int> { 7 });

    // Another edit right after the reset stays a step of its own.
    p.setParam ("sat_drive", 0.1f);
    EXPECT_EQ (undoSteps (p), 2);
    p.undoManager.undo();
    p.undoManager.undo();
    flush (p);
    EXPECT_FLOAT_EQ (raw (p, "mot_rate"), rateBefore);
    EXPECT_FLOAT_EQ (raw (p, "sat_drive"), driveBefore);
}

TEST_F (ChainViewTest, ResetClampsTheModuleIndex)
{
    setRaw (p, "noi_on", 1.0f);
    setRaw (p, "noi_mix", findParamSpec ("noi_mix")->maxValue);
    startHistory (p);
    ui::resetModuleParams (*view, 42);
    EXPECT_NEAR (raw (p, "noi_mix"), findParamSpec ("noi_mix")->defaultValue, 1.0e-5f);
    EXPECT_GT (raw (p, "noi_on"), 0.5f);
}

TEST_F (ChainViewTest, MenuRestoresTheDefaultOrder)
{
    p.setChainOrder (reversedOrder);
    menu (3, 4);
    EXPECT_EQ (p.getChainOrder(), defaultOrder);
    EXPECT_EQ (orderChanges, 1);

    menu (3, 4);   // also when it is already in force
    EXPECT_EQ (orderChanges, 2);
    EXPECT_EQ (selections, (std::vector<int> { 3, 3 }));
}

TEST_F (ChainViewTest, DismissedMenuStillSelects)
{
    menu (9, 0);
    EXPECT_EQ (selections, std::vector<int> { 9 });
    EXPECT_EQ (orderChanges, 0);
    EXPECT_EQ (p.soloIndex.load(), -1);
    EXPECT_EQ (undoSteps (p), 0);
}

TEST_F (ChainViewTest, MenuResultAfterTheViewIsGoneDoesNothing)
{
    juce::Component::SafePointer<juce::Component> weak (view.get());
    view.reset();
    ui::ChainView::menuResult (weak, 2, 2);
    ui::ChainView::menuResult (weak, 2, 4);
    EXPECT_EQ (p.soloIndex.load(), -1);
    EXPECT_TRUE (selections.empty());
    EXPECT_EQ (orderChanges, 0);
}

TEST_F (ChainViewTest, RouteSelectorSwitchesTheRouting)
{
    view->resized();
    ASSERT_NE (view->routeSelector, nullptr);
    EXPECT_EQ (view->routeSelector->getBounds(), juce::Rectangle<int> (120, 13, 100, 22));
    EXPECT_FLOAT_EQ (view->routeSelector->segmentHeight, 21.0f);
    ASSERT_EQ (view->routeSelector->labels.size(), 2);

    const float x = view->routeSelector->segmentX (1) + 2.0f;
    click (*view->routeSelector, x, 10.0f);
    EXPECT_FLOAT_EQ (raw (p, "m_route"), 1.0f);
}

// Centre of the power light of the row at a chain position.
juce::Colour lightPixel (const juce::Image& image, int position)
{
    return image.getPixelAt (12 + 208 - 26 + 7, 46 + 52 * position + 23);
}

TEST_F (ChainViewTest, PowerLightShowsOnOffAndSoloDims)
{
    const auto& theme = qel::getCurrentTheme();
    setRaw (p, "orb_on", 0.0f);

    auto image = render (*view);
    EXPECT_LT (colourDistance (lightPixel (image, 0), ui::moduleColour (0)), 12);
    EXPECT_EQ (lightPixel (image, 0).getAlpha(), 255);
    // Off: the dark light inside the row's 45 % layer.
    EXPECT_LT (colourDistance (lightPixel (image, 1), theme.colour (16)), 12);
    EXPECT_NEAR (lightPixel (image, 1).getAlpha(), 115, 3);

    // While Warp sounds alone every other row is dimmed, on or off.
    p.soloIndex = 2;
    image = render (*view);
    EXPECT_EQ (lightPixel (image, 2).getAlpha(), 255);
    EXPECT_NEAR (lightPixel (image, 0).getAlpha(), 115, 3);
    EXPECT_NEAR (lightPixel (image, 5).getAlpha(), 115, 3);
}

TEST_F (ChainViewTest, FloatingRowStaysInsideTheColumn)
{
    view->hint = {};
    const juce::Point<float> from (100.0f, rowCentre (5));
    view->mouseDown (mouseAt (*view, from));
    view->mouseDrag (dragEvent (from, { 100.0f, 3000.0f }));

    // The floating row is clamped to top 524; nothing is drawn below its rotated bottom edge.
    const auto image = render (*view);
    for (int y = 592; y < 618; ++y)
        for (int x = 60; x < 170; x += 5)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    bool floatingRowDrawn = false;
    for (int x = 40; x < 200; ++x)
        floatingRowDrawn |= image.getPixelAt (x, 550).getAlpha() == 255;
    EXPECT_TRUE (floatingRowDrawn);
}
} // namespace
