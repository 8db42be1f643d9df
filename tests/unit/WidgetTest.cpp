#include "UiTestHelpers.h"

#include "ui/Button.h"
#include "ui/Gfx.h"
#include "ui/ModuleCatalogue.h"
#include "ui/Icons.h"
#include "ui/Knob.h"
#include "ui/NoteGrid.h"
#include "ui/Seg.h"
#include "ui/ToggleRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace veltra;
using namespace veltra::test;

namespace
{
const juce::Colour green (0xff00ff00);

struct WidgetTest : ::testing::Test
{
    VeltraProcessor p;
    ThemeGuard themeGuard;

    void SetUp() override
    {
        useTheme (0);
        startHistory (p);
    }

    std::unique_ptr<ui::Knob> makeKnob (const juce::String& id, float dial = 118.0f)
    {
        auto knob = std::make_unique<ui::Knob> (p, id, dial, [] { return green; });
        knob->setBounds (0, 0, juce::jmax ((int) dial + 12, 86), (int) dial + 34);
        return knob;
    }

    void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        c.mouseDown (mouseAt (c, from));
        juce::Point<float> last = from;
        for (auto to : path)
        {
            c.mouseDrag (mouseAt (c, to, juce::ModifierKeys::leftButtonModifier, true, 1, from));
            last = to;
        }
        c.mouseUp (mouseAt (c, last, {}, true, 1, from));
    }
};

// Records the order in which parameters change.
struct ChangeLog : juce::AudioProcessorParameter::Listener
{
    std::vector<int> changed;
    int gestures = 0;

    void parameterValueChanged (int index, float) override { changed.push_back (index); }
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
};

int paramIndex (VeltraProcessor& p, const char* id)
{
    return p.apvts.getParameter (id)->getParameterIndex();
}

std::map<juce::String, float> allValues (VeltraProcessor& p)
{
    std::map<juce::String, float> values;
    for (const auto& spec : getParamSpecs())
        values[spec.id] = raw (p, spec.id);
    return values;
}
} // namespace

// ---------------------------------------------------------------------------------------------- Knob

TEST_F (WidgetTest, KnobIsARotaryWithoutTextBox)
{
    auto knob = makeKnob ("sat_drive");
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_NE (knob->attachment, nullptr);
    EXPECT_FALSE (knob->bipolar);
    EXPECT_TRUE (makeKnob ("foc_att")->bipolar);
    EXPECT_TRUE (makeKnob ("sat_out")->bipolar);
    EXPECT_FALSE (makeKnob ("dly_ms")->bipolar);
}

TEST_F (WidgetTest, KnobDragOf220UnitsCoversTheWholeRange)
{
    struct Case { juce::Point<float> to; float proportion; };
    const Case cases[] = {
        { { 50.0f + 220.0f, 50.0f }, 1.0f },    // right
        { { 50.0f, 50.0f - 220.0f }, 1.0f },    // up
        { { 50.0f + 110.0f, 50.0f }, 0.5f },
        { { 50.0f + 55.0f, 50.0f - 55.0f }, 0.5f },   // both directions add up
        { { 50.0f + 22.0f, 50.0f }, 0.1f },
        { { 50.0f + 400.0f, 50.0f }, 1.0f },    // stops at the end
    };

    for (const auto& c : cases)
    {
        setRaw (p, "sat_drive", 0.0f);
        auto knob = makeKnob ("sat_drive");
        drag (*knob, { 50.0f, 50.0f }, { c.to });
        EXPECT_NEAR (raw (p, "sat_drive"), c.proportion, 1.0e-4) << c.to.toString();
    }

    // A skewed range moves by proportion, not by value.
    setRaw (p, "dly_ms", 1.0f);
    auto knob = makeKnob ("dly_ms");
    drag (*knob, { 50.0f, 50.0f }, { { 160.0f, 50.0f } });
    EXPECT_NEAR (knob->valueToProportionOfLength (raw (p, "dly_ms")), 0.5, 1.0e-3);
}

TEST_F (WidgetTest, KnobDoubleClickAndAltClickReturnToTheDefault)
{
    for (const char* id : { "sat_drive", "flt_cut", "foc_att", "rev_decay", "dly_ratio" })
    {
        const auto* spec = findParamSpec (id);
        ASSERT_NE (spec, nullptr);
        const float far = spec->maxValue;

        setRaw (p, id, far);
        startHistory (p);
        auto knob = makeKnob (id);
        knob->mouseDoubleClick (mouseAt (*knob, { 40.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, false, 2));
        EXPECT_NEAR (raw (p, id), spec->defaultValue, std::abs (spec->defaultValue) * 1.0e-4 + 1.0e-4) << id;
        EXPECT_EQ (undoSteps (p), 1) << id;

        setRaw (p, id, far);
        startHistory (p);
        const auto altClick = mouseAt (*knob, { 40.0f, 40.0f },
                                       juce::ModifierKeys (juce::ModifierKeys::altModifier
                                                           | juce::ModifierKeys::leftButtonModifier));
        knob->mouseDown (altClick);
        knob->mouseUp (altClick);
        EXPECT_NEAR (raw (p, id), spec->defaultValue, std::abs (spec->defaultValue) * 1.0e-4 + 1.0e-4) << id;
        EXPECT_EQ (undoSteps (p), 1) << id;
    }
}

TEST_F (WidgetTest, KnobGestureIsOneUndoStep)
{
    setRaw (p, "sat_drive", 0.2f);
    startHistory (p);
    auto knob = makeKnob ("sat_drive");

    ChangeLog log;
    p.apvts.getParameter ("sat_drive")->addListener (&log);
    drag (*knob, { 50.0f, 50.0f }, { { 60.0f, 50.0f }, { 80.0f, 50.0f }, { 94.0f, 50.0f } });
    p.apvts.getParameter ("sat_drive")->removeListener (&log);

    EXPECT_NEAR (raw (p, "sat_drive"), 0.4f, 1.0e-4);
    EXPECT_EQ (log.gestures, 1);
    EXPECT_EQ (undoSteps (p), 1);

    drag (*knob, { 50.0f, 50.0f }, { { 50.0f, 28.0f } });
    EXPECT_NEAR (raw (p, "sat_drive"), 0.5f, 1.0e-4);
    EXPECT_EQ (undoSteps (p), 2);

    p.undoManager.undo();
    EXPECT_NEAR (raw (p, "sat_drive"), 0.4f, 1.0e-4);
    p.undoManager.undo();
    EXPECT_NEAR (raw (p, "sat_drive"), 0.2f, 1.0e-4);
}

// Wheel turns come faster than the tree's own flush; each still has to be its own undo step.
TEST_F (WidgetTest, EveryWheelTurnOnAKnobIsItsOwnUndoStep)
{
    setRaw (p, "sat_drive", 0.2f);
    setRaw (p, "dly_fb", 0.2f);
    startHistory (p);
    auto drive = makeKnob ("sat_drive");
    auto feedback = makeKnob ("dly_fb");

    const auto start = juce::Time::getCurrentTime();
    int turn = 0;
    auto wheel = [&] (ui::Knob& knob)
    {
        // 0.2 s apart, as a user turns one knob and then the next.
        const auto at = start + juce::RelativeTime::milliseconds (200 * ++turn);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 40.0f, 40.0f }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                                  at, { 40.0f, 40.0f }, at, 0, false);
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = 0.25f;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        knob.mouseWheelMove (e, details);
    };

    wheel (*drive);
    const float drive1 = raw (p, "sat_drive");
    wheel (*feedback);
    const float feedback1 = raw (p, "dly_fb");
    wheel (*feedback);
    const float feedback2 = raw (p, "dly_fb");
    ASSERT_GT (drive1, 0.2f);
    ASSERT_GT (feedback2, feedback1);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 3);

    p.undoManager.undo();
    EXPECT_FLOAT_EQ (raw (p, "dly_fb"), feedback1);
    p.undoManager.undo();
    EXPECT_FLOAT_EQ (raw (p, "dly_fb"), 0.2f);
    EXPECT_FLOAT_EQ (raw (p, "sat_drive"), drive1);
    p.undoManager.undo();
    EXPECT_FLOAT_EQ (raw (p, "sat_drive"), 0.2f);
}

TEST_F (WidgetTest, GrabbingTheDelayTimeKnobSwitchesSyncOffAsItsOwnStep)
{
    setRaw (p, "dly_sync", 1.0f);
    setRaw (p, "dly_ms", 300.0f);
    startHistory (p);
    auto knob = makeKnob ("dly_ms", 60.0f);

    ChangeLog log;
    p.apvts.getParameter ("dly_sync")->addListener (&log);
    p.apvts.getParameter ("dly_ms")->addListener (&log);
    drag (*knob, { 40.0f, 40.0f }, { { 40.0f, 20.0f } });
    p.apvts.getParameter ("dly_sync")->removeListener (&log);
    p.apvts.getParameter ("dly_ms")->removeListener (&log);

    EXPECT_EQ (raw (p, "dly_sync"), 0.0f);
    EXPECT_GT (raw (p, "dly_ms"), 300.0f);
    ASSERT_FALSE (log.changed.empty());
    EXPECT_EQ (log.changed.front(), paramIndex (p, "dly_sync"));

    EXPECT_EQ (undoSteps (p), 2);
    p.undoManager.undo();
    EXPECT_NEAR (raw (p, "dly_ms"), 300.0f, 0.01f);
    EXPECT_EQ (raw (p, "dly_sync"), 0.0f);
    p.undoManager.undo();
    EXPECT_EQ (raw (p, "dly_sync"), 1.0f);
}

TEST_F (WidgetTest, GrabbingAnyOtherKnobChangesNothingElse)
{
    setRaw (p, "dly_sync", 1.0f);
    startHistory (p);

    for (const char* id : { "dly_ratio", "dly_fb", "sat_drive", "m_vol" })
    {
        const auto before = allValues (p);
        auto knob = makeKnob (id, 60.0f);
        const auto e = mouseAt (*knob, { 40.0f, 40.0f });
        knob->mouseDown (e);
        knob->mouseUp (e);
        EXPECT_EQ (allValues (p), before) << id;
    }
    EXPECT_EQ (undoSteps (p), 0);
}

TEST_F (WidgetTest, KnobValueArcCases)
{
    // Samples on the arc's radius (R - 3 = 51 for a dial of 118) at angles from twelve o'clock.
    const auto accentAt = [] (const juce::Image& image, float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        const int x = (int) std::floor (65.0f + 51.0f * std::sin (a));
        const int y = (int) std::floor (59.0f - 51.0f * std::cos (a));
        const auto c = image.getPixelAt (x, y);
        return c.getGreen() > 150 && c.getRed() < 110 && c.getBlue() < 110;
    };

    struct Case { const char* id; float value; std::vector<float> lit, dark; };
    const Case cases[] = {
        { "sat_drive", 0.0f, {}, { -125.0f, -90.0f, 0.0f, 90.0f, 125.0f } },
        { "sat_drive", 1.0f, { -125.0f, -90.0f, 0.0f, 90.0f, 125.0f }, {} },
        { "sat_drive", 0.5f, { -125.0f, -90.0f, -20.0f }, { 20.0f, 90.0f, 125.0f } },
        { "foc_att", 0.0f, {}, { -90.0f, -20.0f, 20.0f, 90.0f } },
        { "foc_att", 1.0f, { 20.0f, 90.0f, 125.0f }, { -125.0f, -90.0f, -20.0f } },
        { "foc_att", -1.0f, { -125.0f, -90.0f, -20.0f }, { 20.0f, 90.0f, 125.0f } },
        { "foc_att", 0.5f, { 20.0f, 45.0f }, { -20.0f, 90.0f } },
    };

    for (const auto& c : cases)
    {
        setRaw (p, c.id, c.value);
        auto knob = makeKnob (c.id, 118.0f);
        ASSERT_EQ (knob->getWidth(), 130);
        const auto image = render (*knob);
        for (float deg : c.lit)
            EXPECT_TRUE (accentAt (image, deg)) << c.id << " " << c.value << " at " << deg;
        for (float deg : c.dark)
            EXPECT_FALSE (accentAt (image, deg)) << c.id << " " << c.value << " at " << deg;
    }
}

TEST_F (WidgetTest, KnobPaintsLabelAndValue)
{
    setRaw (p, "sat_drive", 0.5f);
    auto knob = makeKnob ("sat_drive", 78.0f);
    const auto image = render (*knob);

    // Something light is written in the label row and the value row, nothing below them.
    const auto brightPixels = [&] (int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.4f && image.getPixelAt (x, y).getAlpha() > 100)
                    ++n;
        return n;
    };
    EXPECT_GT (brightPixels (79, 94), 5);
    EXPECT_GT (brightPixels (94, 109), 5);
    EXPECT_EQ (brightPixels (110, 112), 0);
}

// ----------------------------------------------------------------------------------------------- Seg

TEST_F (WidgetTest, ParamSegHasTheChoiceLabelsAndLightsTheRoundedValue)
{
    auto seg = ui::makeParamSeg (p, "sat_type", [] { return green; });
    ASSERT_EQ (seg->labels, juce::StringArray ({ "Tubo", "Cinta", "Duro" }));
    EXPECT_EQ (seg->segmentHeight, 26.0f);

    setRaw (p, "sat_type", 2.0f);
    startHistory (p);
    EXPECT_FALSE (seg->isSelected (0));
    EXPECT_TRUE (seg->isSelected (2));

    auto unknown = ui::makeParamSeg (p, "sat_nothing", [] { return green; });
    EXPECT_TRUE (unknown->labels.isEmpty());
    EXPECT_TRUE (unknown->isSelected (0));
    EXPECT_FALSE (unknown->isSelected (1));
    unknown->setBounds (0, 0, 300, 26);
    click (*unknown, 10.0f, 10.0f);
    EXPECT_EQ (undoSteps (p), 0);
}

TEST_F (WidgetTest, SegClicksHitSegmentsAndMissGapsAndDrags)
{
    setRaw (p, "sat_type", 0.0f);
    startHistory (p);
    auto seg = ui::makeParamSeg (p, "sat_type", [] { return green; });
    seg->setBounds (0, 0, 308, 26);

    const float w0 = seg->segmentWidth (0), w1 = seg->segmentWidth (1);
    EXPECT_FLOAT_EQ (seg->segmentX (1), w0 + 5.0f);
    EXPECT_FLOAT_EQ (seg->segmentX (2), w0 + 5.0f + w1 + 5.0f);
    EXPECT_FLOAT_EQ (w0, ui::textWidth ("Tubo", qel::font (10.5f, 1)) + 22.0f);

    click (*seg, w0 + 2.5f, 13.0f);           // in the gap
    click (*seg, w0 + 10.0f, 26.0f);          // below the segments
    click (*seg, 300.0f, 13.0f);              // right of the last segment
    EXPECT_EQ (raw (p, "sat_type"), 0.0f);
    EXPECT_EQ (undoSteps (p), 0);

    // A release after a drag selects nothing.
    seg->mouseDown (mouseAt (*seg, { w0 + 10.0f, 13.0f }));
    seg->mouseUp (mouseAt (*seg, { w0 + 20.0f, 13.0f }, {}, true, 1, juce::Point<float> (w0 + 10.0f, 13.0f)));
    EXPECT_EQ (raw (p, "sat_type"), 0.0f);

    click (*seg, w0 + 5.0f, 25.9f);           // first unit of segment 1, last row
    EXPECT_EQ (raw (p, "sat_type"), 1.0f);
    EXPECT_EQ (undoSteps (p), 1);

    click (*seg, seg->segmentX (2) + 1.0f, 0.0f);
    EXPECT_EQ (raw (p, "sat_type"), 2.0f);
    EXPECT_EQ (undoSteps (p), 2);
}

TEST_F (WidgetTest, SegWithoutCallbacksDrawsAndIgnoresClicks)
{
    ui::Seg seg ([] { return green; });
    seg.labels = { "A", "B" };
    seg.setBounds (0, 0, 120, 26);
    click (seg, 5.0f, 5.0f);
    const auto image = render (seg);
    EXPECT_GT (image.getPixelAt (5, 13).getAlpha(), 0);
}

TEST_F (WidgetTest, SelectedSegmentIsFilledTowardTheAccent)
{
    for (int theme : { 0, 3 })
    {
        useTheme (theme);
        const auto& t = qel::getCurrentTheme();
        auto seg = ui::makeParamSeg (p, "sat_type", [] { return green; });
        seg->setBounds (0, 0, 308, 26);
        setRaw (p, "sat_type", 1.0f);
        const auto image = render (*seg);

        const int selectedX = (int) seg->segmentX (1) + 4;
        const auto expectedOn = t.colour (10).interpolatedWith (green, t.isLight ? 0.25f : 0.18f);
        EXPECT_LE (colourDistance (image.getPixelAt (selectedX, 13), expectedOn), 3) << theme;
        EXPECT_LE (colourDistance (image.getPixelAt (4, 13), t.colour (10)), 3) << theme;
    }
}

// ------------------------------------------------------------------------------------------ ToggleRow

TEST_F (WidgetTest, ToggleRowClickAnywhereToggles)
{
    setRaw (p, "sat_hq", 1.0f);
    startHistory (p);
    ui::ToggleRow row (p, "sat_hq", "Alta calidad", "Agudos", [] { return green; });
    row.setBounds (0, 0, 322, 34);
    EXPECT_FALSE (row.showDivider);

    click (row, 5.0f, 5.0f);
    EXPECT_EQ (raw (p, "sat_hq"), 0.0f);
    click (row, 320.0f, 30.0f);
    EXPECT_EQ (raw (p, "sat_hq"), 1.0f);
    EXPECT_EQ (undoSteps (p), 2);

    row.mouseDown (mouseAt (row, { 10.0f, 10.0f }));
    row.mouseUp (mouseAt (row, { 60.0f, 10.0f }, {}, true, 1, juce::Point<float> (10.0f, 10.0f)));
    EXPECT_EQ (raw (p, "sat_hq"), 1.0f);
    EXPECT_EQ (undoSteps (p), 2);
}

TEST_F (WidgetTest, ToggleRowSwitchColours)
{
    const auto& t = qel::getCurrentTheme();
    ui::ToggleRow row (p, "sat_hq", "Alta calidad", "Agudos", [] { return green; });
    row.setBounds (0, 0, 322, 34);
    row.showDivider = true;
    const int x = 322 - 32;

    setRaw (p, "sat_hq", 1.0f);
    auto image = render (row);
    EXPECT_LE (colourDistance (image.getPixelAt (x + 8, 17), t.colour (6).interpolatedWith (green, 0.35f)), 3);
    EXPECT_LE (colourDistance (image.getPixelAt (x + 23, 17), juce::Colours::white), 3);
    EXPECT_LE (colourDistance (image.getPixelAt (100, 33), t.colour (35)), 3);

    setRaw (p, "sat_hq", 0.0f);
    image = render (row);
    EXPECT_LE (colourDistance (image.getPixelAt (x + 24, 17), t.colour (6)), 3);
    EXPECT_LE (colourDistance (image.getPixelAt (x + 9, 17), t.colour (34)), 3);
}

// ------------------------------------------------------------------------------------------- NoteGrid

TEST_F (WidgetTest, NoteGridCellsAndGaps)
{
    setRaw (p, "dly_sync", 0.0f);
    setRaw (p, "dly_note", 5.0f);
    startHistory (p);
    ui::NoteGrid grid (p, [] { return green; });
    grid.setBounds (0, 0, 322, 88);

    EXPECT_EQ (ui::NoteGrid::cellText (0), "1/2");
    EXPECT_EQ (ui::NoteGrid::cellText (7), "1/8 D");
    EXPECT_EQ (ui::NoteGrid::cellText (14), "1/32 T");
    EXPECT_NEAR (grid.cellArea (1).getX(), 65.4f, 1.0e-4);

    click (grid, 62.0f, 10.0f);   // gap between cells 0 and 1
    click (grid, 10.0f, 27.0f);   // between rows 0 and 1
    click (grid, 10.0f, 88.0f);   // below the last row
    EXPECT_EQ (undoSteps (p), 0);

    click (grid, 60.0f, 10.0f);   // still cell 0
    EXPECT_EQ (raw (p, "dly_note"), 0.0f);
    EXPECT_EQ (raw (p, "dly_sync"), 1.0f);
    EXPECT_EQ (undoSteps (p), 2);
}

TEST_F (WidgetTest, NoteGridClickSetsNoteThenSyncAsTwoSteps)
{
    setRaw (p, "dly_sync", 0.0f);
    setRaw (p, "dly_note", 1.0f);
    startHistory (p);
    ui::NoteGrid grid (p, [] { return green; });
    grid.setBounds (0, 0, 322, 88);

    const auto cell = grid.cellArea (7);
    ChangeLog log;
    p.apvts.getParameter ("dly_sync")->addListener (&log);
    p.apvts.getParameter ("dly_note")->addListener (&log);
    // Releases after a drag still count.
    grid.mouseUp (mouseAt (grid, cell.getCentre(), {}, true));
    p.apvts.getParameter ("dly_sync")->removeListener (&log);
    p.apvts.getParameter ("dly_note")->removeListener (&log);

    EXPECT_EQ (raw (p, "dly_note"), 7.0f);
    EXPECT_EQ (raw (p, "dly_sync"), 1.0f);
    ASSERT_EQ (log.changed.size(), 2u);
    EXPECT_EQ (log.changed[0], paramIndex (p, "dly_note"));
    EXPECT_EQ (undoSteps (p), 2);

    p.undoManager.undo();
    EXPECT_EQ (raw (p, "dly_sync"), 0.0f);
    EXPECT_EQ (raw (p, "dly_note"), 7.0f);
}

TEST_F (WidgetTest, NoteGridLightsTheNoteOnlyWhileSynced)
{
    const auto& t = qel::getCurrentTheme();
    ui::NoteGrid grid (p, [] { return green; });
    grid.setBounds (0, 0, 322, 88);
    const auto lit = t.colour (10).interpolatedWith (green, 0.22f);
    const auto probe = [&] (int i) { const auto a = grid.cellArea (i); return juce::Point<int> ((int) a.getX() + 4, (int) a.getY() + 13); };

    setRaw (p, "dly_note", 7.0f);
    setRaw (p, "dly_sync", 1.0f);
    auto image = render (grid);
    EXPECT_LE (colourDistance (image.getPixelAt (probe (7).x, probe (7).y), lit), 3);
    EXPECT_LE (colourDistance (image.getPixelAt (probe (2).x, probe (2).y), t.colour (10)), 3);

    setRaw (p, "dly_sync", 0.0f);
    image = render (grid);
    for (int i = 0; i < 15; ++i)
        EXPECT_LE (colourDistance (image.getPixelAt (probe (i).x, probe (i).y), t.colour (10)), 3) << i;
}

// --------------------------------------------------------------------------------------------- Button

TEST_F (WidgetTest, ButtonClicksOnlyOnAReleaseInside)
{
    ui::Button button (2, 1, "Restablecer");
    button.setBounds (0, 0, 108, 30);
    int clicks = 0;

    click (button, 50.0f, 15.0f);   // no callback set: nothing happens
    button.onClick = [&] { ++clicks; };

    click (button, 0.0f, 0.0f);
    click (button, 107.4f, 29.4f);
    EXPECT_EQ (clicks, 2);

    button.mouseDown (mouseAt (button, { 50.0f, 15.0f }));
    button.mouseUp (mouseAt (button, { 200.0f, 15.0f }, {}, false));   // outside
    button.mouseUp (mouseAt (button, { 50.0f, -1.0f }, {}, false));
    button.mouseUp (mouseAt (button, { 60.0f, 15.0f }, {}, true, 1, juce::Point<float> (50.0f, 15.0f)));   // after a drag, inside
    EXPECT_EQ (clicks, 2);
}

// ------------------------------------------------------------------------------------------ Slow clicks

// A release counts as a click unless the pointer moved from the press point, however long it was held.
TEST_F (WidgetTest, ClicksCountWhateverThePressLastedAndDragsDoNot)
{
    struct Case { float dx, dy; double held; bool clicks; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5, true },     // held still for half a second
        { 0.0f, 0.0f, 2.0, true },
        { 0.0f, 0.0f, 0.15, true },
        { 2.0f, 2.0f, 0.5, true },     // a tremble within the tolerance
        { 10.0f, 0.0f, 0.5, false },   // moved: a drag, fast or slow
        { 0.0f, 4.0f, 0.1, false },
    };

    setRaw (p, "sat_type", 0.0f);
    setRaw (p, "sat_hq", 0.0f);
    int buttonClicks = 0;

    auto seg = ui::makeParamSeg (p, "sat_type", [] { return green; });
    seg->setBounds (0, 0, 308, 26);
    ui::ToggleRow row (p, "sat_hq", "Alta calidad", "Agudos", [] { return green; });
    row.setBounds (0, 0, 322, 34);
    ui::Button button (5, 0, "Bypass");
    button.setBounds (0, 0, 84, 34);
    button.onClick = [&] { ++buttonClicks; };

    for (const auto& c : cases)
    {
        const auto trace = juce::String (c.dx) + ", " + juce::String (c.dy) + " after " + juce::String (c.held) + " s";

        setRaw (p, "sat_type", 0.0f);
        const juce::Point<float> onSegment1 (seg->segmentX (1) + 5.0f, 10.0f);
        pressAndRelease (*seg, onSegment1, onSegment1 + juce::Point<float> (c.dx, c.dy), c.held);
        EXPECT_EQ (raw (p, "sat_type"), c.clicks ? 1.0f : 0.0f) << trace;

        setRaw (p, "sat_hq", 0.0f);
        pressAndRelease (row, { 100.0f, 10.0f }, { 100.0f + c.dx, 10.0f + c.dy }, c.held);
        EXPECT_EQ (raw (p, "sat_hq"), c.clicks ? 1.0f : 0.0f) << trace;

        buttonClicks = 0;
        pressAndRelease (button, { 40.0f, 12.0f }, { 40.0f + c.dx, 12.0f + c.dy }, c.held);
        EXPECT_EQ (buttonClicks, c.clicks ? 1 : 0) << trace;
    }
}

// The tolerance is in screen pixels: inside a scaled editor a few design units may still be a click.
TEST_F (WidgetTest, DragToleranceIsMeasuredOnScreen)
{
    juce::Component window;
    window.setBounds (0, 0, 600, 350);
    ui::Button button (5, 0, "Bypass");
    button.setBounds (0, 0, 84, 34);
    button.setTransform (juce::AffineTransform::scale (0.5f));
    window.addAndMakeVisible (button);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    pressAndRelease (button, { 40.0f, 12.0f }, { 46.0f, 12.0f }, 0.5);   // 3 pixels on screen
    EXPECT_EQ (clicks, 1);
    pressAndRelease (button, { 40.0f, 12.0f }, { 48.0f, 12.0f }, 0.5);   // 4 pixels
    EXPECT_EQ (clicks, 1);
}

TEST_F (WidgetTest, ButtonLooksPaint)
{
    const auto& t = qel::getCurrentTheme();
    // Kind 0 draws its frame only while hovered.
    for (int kind : { 1, 2, 3, 4, 5, 9 })
    {
        ui::Button button (kind, kind == 4 ? 0 : 6, "Advanced");
        button.setBounds (0, 0, 120, 40);
        button.accent = [] { return green; };
        button.isOn = [] { return true; };
        const auto image = render (button);
        EXPECT_GT (image.getPixelAt (3, 20).getAlpha(), 0) << kind;
    }

    // Warning look: fill 47 and the caption in 46.
    ui::Button panic (4, 0, "");
    panic.setBounds (0, 0, 80, 30);
    EXPECT_LE (colourDistance (render (panic).getPixelAt (40, 15), t.colour (47)), 3);

    // Default look, off: fill 32; with an icon but no caption no icon is drawn.
    ui::Button iconOnly (2, 5, "");
    iconOnly.setBounds (0, 0, 40, 30);
    EXPECT_LE (colourDistance (render (iconOnly).getPixelAt (20, 15), t.colour (32)), 3);

    // Default look, on: fill 32 toward accent 22.
    iconOnly.isOn = [] { return true; };
    EXPECT_LE (colourDistance (render (iconOnly).getPixelAt (20, 15),
                               t.colour (32).interpolatedWith (t.colour (22), 0.22f)), 3);
}

TEST_F (WidgetTest, IconIsCentredInItsSquare)
{
    juce::Image image (juce::Image::ARGB, 30, 15, true);
    {
        juce::Graphics g (image);
        ui::drawIcon (g, 5, { 0.0f, 0.0f, 30.0f, 15.0f }, juce::Colours::white);
    }
    // The cross runs from 0.25 to 0.75 of a 15-unit square that starts at x 7.5.
    int minX = 99, maxX = -1;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 30; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 20)
            {
                minX = juce::jmin (minX, x);
                maxX = juce::jmax (maxX, x);
            }
    EXPECT_EQ (minX, 10);
    EXPECT_EQ (maxX, 19);
    EXPECT_GT (image.getPixelAt (15, 7).getAlpha(), 200);

    for (int icon : { 0, 9, -1 })
    {
        juce::Image empty (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (empty);
        ui::drawIcon (g, icon, { 0.0f, 0.0f, 16.0f, 16.0f }, juce::Colours::white);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ (empty.getPixelAt (x, y).getAlpha(), 0) << icon;
    }

    for (int icon = 1; icon <= 8; ++icon)
    {
        juce::Image one (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (one);
        ui::drawIcon (g, icon, { 0.0f, 0.0f, 16.0f, 16.0f }, juce::Colours::white);
        int lit = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                lit += one.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
        EXPECT_GT (lit, 8) << icon;
    }
}
