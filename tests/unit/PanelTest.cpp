#include "UiTestHelpers.h"

#include "ui/AdvancedPanel.h"
#include "ui/Gfx.h"
#include "ui/ModuleCatalogue.h"
#include "ui/NoteGrid.h"
#include "ui/SidePanel.h"
#include "ui/ToggleRow.h"

#include <gtest/gtest.h>

using namespace veltra;
using namespace veltra::test;

namespace
{
using NoteGridWidget = class ui::NoteGrid;

struct PanelTest : ::testing::Test
{
    VeltraProcessor p;
    ThemeGuard themeGuard;

    void SetUp() override
    {
        useTheme (0);
        startHistory (p);
    }
};

juce::StringArray knobIds (const std::vector<std::unique_ptr<ui::Knob>>& knobs)
{
    juce::StringArray ids;
    for (const auto& k : knobs)
        ids.add (k->paramId);
    return ids;
}

juce::StringArray catalogueIds (std::initializer_list<const char*> ids)
{
    juce::StringArray out;
    for (auto* id : ids)
        if (id != nullptr)
            out.add (id);
    return out;
}

bool isChild (juce::Component& parent, juce::Component* child)
{
    return child != nullptr && child->getParentComponent() == &parent && child->isVisible();
}
} // namespace

// ----------------------------------------------------------------------------------------- Side panel

TEST_F (PanelTest, SidePanelPlacesFiveKnobsAndTheSelectorForEveryModule)
{
    ui::SidePanel panel (p);
    panel.setBounds (844, 70, 344, 502);
    EXPECT_EQ (panel.advancedButton.getFrameBounds(), juce::Rectangle<int> (18, 446, 308, 40));
    EXPECT_EQ (panel.selector, nullptr);

    const juce::Rectangle<int> expected[5] = {
        { 20, 70, 130, 152 }, { 176, 70, 130, 152 }, { 12, 232, 90, 112 }, { 127, 232, 90, 112 }, { 242, 232, 90, 112 }
    };

    for (int m = 0; m < numModules; ++m)
    {
        panel.setModule (m);
        const auto& r = ui::getModuleCatalogue()[(size_t) m];
        ASSERT_EQ (panel.knobs.size(), 5u) << m;
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ (panel.knobs[(size_t) k]->paramId, r.panelIds[k]) << m;
            EXPECT_EQ (panel.knobs[(size_t) k]->getBounds(), expected[k]) << m << " knob " << k;
            EXPECT_EQ (panel.knobs[(size_t) k]->dialSize, k < 2 ? 118.0f : 78.0f);
            EXPECT_TRUE (isChild (panel, panel.knobs[(size_t) k].get()));
        }

        ASSERT_NE (panel.selector, nullptr);
        EXPECT_EQ (panel.selector->getBounds(), juce::Rectangle<int> (18, 391, 308, 26)) << m;
        EXPECT_TRUE (isChild (panel, panel.selector.get()));
        EXPECT_EQ (panel.getNumChildComponents(), 7) << m;

        if (m == Delay)
            EXPECT_EQ (panel.selector->labels, juce::StringArray ({ "1/4", "1/8 D", "1/8", "1/16", "Libre" }));
        else
            EXPECT_EQ (panel.selector->labels.size(),
                       juce::StringArray::fromTokens (ui::fromUtf8 (findParamSpec (r.panelIds[5])->choices), "|", "").size())
                << m;
    }
}

TEST_F (PanelTest, SidePanelKnobsFollowTheModuleColour)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    panel.setModule (Reverb);
    EXPECT_EQ (panel.knobs[0]->accent(), ui::moduleColour (Reverb));
    EXPECT_EQ (panel.advancedButton.accent(), ui::moduleColour (Reverb));
    panel.setModule (Noise);
    EXPECT_EQ (panel.advancedButton.accent(), ui::moduleColour (Noise));
    EXPECT_EQ (panel.selector->accent(), ui::moduleColour (Noise));
}

TEST_F (PanelTest, SidePanelClampsTheModuleIndex)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);

    panel.setModule (12);
    EXPECT_EQ (knobIds (panel.knobs), catalogueIds ({ "noi_vinyl", "noi_wow", "noi_hiss", "noi_bits", "noi_tone" }));
    render (panel);

    panel.setModule (-2);
    EXPECT_EQ (knobIds (panel.knobs), catalogueIds ({ "sat_drive", "sat_mix", "sat_tone", "sat_bias", "sat_out" }));
    render (panel);
}

TEST_F (PanelTest, SidePanelStatusText)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    panel.setModule (Reverb);

    p.setChainOrder ({ 0, 1, 4, 2, 3, 5, 6, 7, 8, 9 });
    setRaw (p, "rev_on", 1.0f);
    EXPECT_EQ (panel.statusText(), juce::String::fromUTF8 ("Posición 3 de 10"));

    p.setChainOrder ({ 4, 1, 0, 2, 3, 5, 6, 7, 8, 9 });
    EXPECT_EQ (panel.statusText(), juce::String::fromUTF8 ("Posición 1 de 10"));

    setRaw (p, "rev_on", 0.0f);
    EXPECT_EQ (panel.statusText(), "Apagado");

    p.setChainOrder ({ 0, 1, 2, 3, 5, 6, 7, 8, 9, 4 });
    setRaw (p, "rev_on", 1.0f);
    EXPECT_EQ (panel.statusText(), juce::String::fromUTF8 ("Posición 10 de 10"));
}

TEST_F (PanelTest, SidePanelDelaySelector)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    panel.setModule (Delay);
    auto& seg = *panel.selector;

    const auto lit = [&]
    {
        juce::Array<int> on;
        for (int i = 0; i < 5; ++i)
            if (seg.isSelected (i))
                on.add (i);
        return on;
    };

    setRaw (p, "dly_sync", 1.0f);
    setRaw (p, "dly_note", 7.0f);
    EXPECT_EQ (lit(), juce::Array<int> ({ 1 }));
    setRaw (p, "dly_note", 5.0f);   // 1/2 D: no segment of its own
    EXPECT_EQ (lit(), juce::Array<int>());
    setRaw (p, "dly_sync", 0.0f);
    EXPECT_EQ (lit(), juce::Array<int> ({ 4 }));
    setRaw (p, "dly_note", 2.0f);
    EXPECT_EQ (lit(), juce::Array<int> ({ 4 }));
    startHistory (p);

    // "1/16": the note, then the sync, as two steps.
    seg.onSelect (3);
    EXPECT_EQ (raw (p, "dly_note"), 3.0f);
    EXPECT_EQ (raw (p, "dly_sync"), 1.0f);
    EXPECT_EQ (undoSteps (p), 2);
    p.undoManager.undo();
    EXPECT_EQ (raw (p, "dly_sync"), 0.0f);
    EXPECT_EQ (raw (p, "dly_note"), 3.0f);
    p.undoManager.redo();

    // "Libre" only switches the sync off.
    startHistory (p);
    click (seg, seg.segmentX (4) + 5.0f, 13.0f);
    EXPECT_EQ (raw (p, "dly_sync"), 0.0f);
    EXPECT_EQ (raw (p, "dly_note"), 3.0f);
    EXPECT_EQ (undoSteps (p), 1);

    click (seg, seg.segmentX (0) + 5.0f, 13.0f);
    EXPECT_EQ (raw (p, "dly_note"), 1.0f);
    EXPECT_EQ (raw (p, "dly_sync"), 1.0f);
}

TEST_F (PanelTest, SidePanelReplacingKnobsKeepsTheOldValues)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    panel.setModule (Saturate);
    setRaw (p, "sat_drive", 0.73f);
    startHistory (p);

    panel.setModule (Orbit);
    EXPECT_EQ (knobIds (panel.knobs), catalogueIds ({ "orb_depth", "orb_mix", "orb_rate", "orb_width", "orb_fb" }));
    EXPECT_NEAR (raw (p, "sat_drive"), 0.73f, 1.0e-6);
    setRaw (p, "sat_drive", 0.1f);
    EXPECT_EQ (undoSteps (p), 1);   // only the write above: no knob is attached to it any more
}

TEST_F (PanelTest, SidePanelAdvancedButton)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    panel.setModule (Focus);
    click (panel.advancedButton, 20.0f, 20.0f);   // unset: nothing
    int opened = 0;
    panel.onAdvanced = [&] { ++opened; };
    click (panel.advancedButton, 20.0f, 20.0f);
    EXPECT_EQ (opened, 1);

    bool selfClicks = true, childClicks = false;
    panel.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
}

// The Advanced button's glow is drawn whole around its frame, fading outward, not cut at the frame's edge.
TEST_F (PanelTest, SidePanelAdvancedButtonGlowsBeyondItsFrame)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    panel.setModule (Delay);
    const auto frame = panel.advancedButton.getFrameBounds();
    const auto accent = panel.advancedButton.accent();
    const auto image = render (panel);
    auto offAccent = [&] (int x, int y) { return colourDistance (image.getPixelAt (x, y), accent); };

    EXPECT_LT (offAccent (frame.getX() - 1, frame.getCentreY()), offAccent (frame.getX() - 12, frame.getCentreY()));
    EXPECT_LT (offAccent (frame.getCentreX(), frame.getBottom()), offAccent (frame.getCentreX(), frame.getBottom() + 12));
    EXPECT_LT (offAccent (frame.getX() - 1, frame.getY() - 1), offAccent (frame.getX() - 12, frame.getY() - 12));
}

TEST_F (PanelTest, SidePanelColourChip)
{
    ui::SidePanel panel (p);
    panel.setBounds (0, 0, 344, 502);
    for (int theme : { 0, 3 })
    {
        useTheme (theme);
        for (int m : { Saturate, Motion })
        {
            panel.setModule (m);
            const auto image = render (panel);
            EXPECT_LE (colourDistance (image.getPixelAt (24, 28), ui::moduleColour (m)), 2) << theme << " " << m;
        }
    }
}

// ------------------------------------------------------------------------------------- Advanced panel

namespace
{
enum class Widget { Seg, Row, Grid };

struct OptionPlace
{
    Widget widget;
    int y, height;
    bool divider;
};

struct AdvancedCase
{
    int module;
    std::vector<int> knobX;
    std::vector<OptionPlace> options;
    std::vector<int> captionY;
};

const Widget S = Widget::Seg, R = Widget::Row, G = Widget::Grid;

const AdvancedCase advancedCases[] = {
    { Saturate, { 5, 71, 155, 221, 293, 359, 431 }, { { S, 78, 26, false }, { R, 122, 34, true }, { R, 156, 34, false } }, { 56 } },
    { Orbit, { 5, 71, 155, 221, 293, 359, 431 }, { { S, 78, 26, false }, { R, 122, 34, false } }, { 56 } },
    { Warp, { 5, 71, 155, 221, 293, 431 }, { { S, 78, 26, false }, { S, 144, 26, false }, { R, 188, 34, false } }, { 56, 122 } },
    { Delay, { 5, 71, 155, 221, 293, 359, 431, 497 },
      { { G, 78, 88, false }, { S, 206, 26, false }, { R, 250, 34, true }, { R, 284, 34, true }, { R, 318, 34, true }, { R, 352, 34, false } },
      { 56, 184 } },
    { Reverb, { 5, 71, 155, 221, 293, 359, 431, 497 }, { { S, 78, 26, false }, { S, 144, 26, false }, { R, 188, 34, true }, { R, 222, 34, false } }, { 56, 122 } },
    { Nova, { 5, 71, 155, 221, 293, 359, 431, 497 }, { { S, 78, 26, false }, { R, 122, 34, true }, { R, 156, 34, false } }, { 56 } },
    { Filter, { 5, 71, 155, 221, 293, 359, 431, 497 },
      { { S, 78, 26, false }, { S, 144, 26, false }, { S, 210, 26, false }, { R, 254, 34, false } }, { 56, 122, 188 } },
    { Motion, { 5, 71, 155, 221, 293, 431 }, { { S, 78, 26, false }, { S, 144, 26, false }, { R, 188, 34, false } }, { 56, 122 } },
    { Focus, { 5, 71, 201, 385, 451 }, { { S, 78, 26, false }, { R, 122, 34, true }, { R, 156, 34, false } }, { 56 } },
    { Noise, { 5, 71, 155, 221, 293, 359, 431, 497 }, { { S, 78, 26, false }, { R, 122, 34, true }, { R, 156, 34, false } }, { 56 } },
};
} // namespace

TEST_F (PanelTest, AdvancedPanelLayoutOfFixedParts)
{
    ui::AdvancedPanel panel (p);
    EXPECT_EQ (panel.moduleIndex, 3);
    EXPECT_EQ (panel.display.moduleIndex, 3);
    EXPECT_TRUE (panel.knobs.empty());
    ASSERT_EQ (panel.getNumChildComponents(), 3);
    EXPECT_EQ (panel.getChildComponent (0), &panel.display);
    EXPECT_EQ (panel.getChildComponent (1), &panel.resetButton);
    EXPECT_EQ (panel.getChildComponent (2), &panel.closeButton);

    panel.setBounds (256, 70, 932, 502);
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (18, 56, 552, 236));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (836, 14, 78, 30));
    EXPECT_EQ (panel.resetButton.getBounds(), juce::Rectangle<int> (716, 14, 108, 30));
    EXPECT_EQ (panel.resetButton.kind, 2);
    EXPECT_EQ (panel.resetButton.icon, 1);
    EXPECT_EQ (panel.resetButton.text, "Restablecer");
    EXPECT_EQ (panel.closeButton.icon, 5);
    EXPECT_EQ (panel.closeButton.text, "Cerrar");
}

TEST_F (PanelTest, AdvancedPanelPlacesKnobsAndOptionsForEveryModule)
{
    ui::AdvancedPanel panel (p);
    panel.setBounds (256, 70, 932, 502);

    for (const auto& c : advancedCases)
    {
        panel.setModule (c.module);
        const auto& r = ui::getModuleCatalogue()[(size_t) c.module];
        EXPECT_EQ (panel.display.moduleIndex, c.module);

        juce::StringArray expectedIds;
        for (const auto& group : r.groups)
            expectedIds.addArray (catalogueIds ({ group.idA, group.idB }));
        EXPECT_EQ (knobIds (panel.knobs), expectedIds) << c.module;

        ASSERT_EQ (panel.knobs.size(), c.knobX.size()) << c.module;
        for (size_t k = 0; k < c.knobX.size(); ++k)
        {
            EXPECT_EQ (panel.knobs[k]->getBounds(), juce::Rectangle<int> (c.knobX[k], 350, 86, 94)) << c.module << " knob " << k;
            EXPECT_EQ (panel.knobs[k]->dialSize, 60.0f);
            EXPECT_TRUE (isChild (panel, panel.knobs[k].get()));
        }

        ASSERT_EQ (panel.optionWidgets.size(), c.options.size()) << c.module;
        for (size_t o = 0; o < c.options.size(); ++o)
        {
            auto* widget = panel.optionWidgets[o].get();
            const auto& place = c.options[o];
            EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (592, place.y, 322, place.height)) << c.module << " option " << o;
            EXPECT_TRUE (isChild (panel, widget));

            const auto& option = r.options[o];
            switch (place.widget)
            {
                case Widget::Seg:
                {
                    auto* seg = dynamic_cast<ui::Seg*> (widget);
                    ASSERT_NE (seg, nullptr) << c.module << " option " << o;
                    EXPECT_EQ (seg->labels.joinIntoString ("|"), ui::fromUtf8 (findParamSpec (option.paramId)->choices));
                    break;
                }
                case Widget::Row:
                {
                    auto* row = dynamic_cast<ui::ToggleRow*> (widget);
                    ASSERT_NE (row, nullptr) << c.module << " option " << o;
                    EXPECT_EQ (row->paramId, option.paramId);
                    EXPECT_EQ (row->label, ui::fromUtf8 (option.label));
                    EXPECT_EQ (row->description, ui::fromUtf8 (option.description));
                    EXPECT_EQ (row->showDivider, place.divider) << c.module << " option " << o;
                    break;
                }
                case Widget::Grid:
                    EXPECT_NE (dynamic_cast<NoteGridWidget*> (widget), nullptr);
                    break;
            }
        }

        ASSERT_EQ (panel.captions.size(), c.captionY.size()) << c.module;
        size_t captionIndex = 0;
        for (const auto& option : r.options)
            if (option.kind != 1)
            {
                const auto& caption = panel.captions[captionIndex];
                EXPECT_EQ (caption.text, ui::fromUtf8 (option.label));
                EXPECT_EQ (caption.area, juce::Rectangle<float> (592.0f, (float) c.captionY[captionIndex], 322.0f, 14.0f));
                ++captionIndex;
            }

        EXPECT_EQ (panel.getNumChildComponents(), 3 + (int) (c.knobX.size() + c.options.size())) << c.module;
    }
}

TEST_F (PanelTest, AdvancedPanelClampsTheModuleIndex)
{
    ui::AdvancedPanel panel (p);
    panel.setBounds (0, 0, 932, 502);

    panel.setModule (14);
    EXPECT_EQ (panel.moduleIndex, 14);
    EXPECT_EQ (panel.display.moduleIndex, 14);
    EXPECT_EQ (panel.knobs.front()->paramId, "noi_vinyl");
    render (panel);

    panel.setModule (-1);
    EXPECT_EQ (panel.knobs.front()->paramId, "sat_drive");
    render (panel);
}

TEST_F (PanelTest, AdvancedPanelResetAndCloseCallbacks)
{
    ui::AdvancedPanel panel (p);
    panel.setBounds (0, 0, 932, 502);

    panel.setModule (Nova);
    click (panel.resetButton, 10.0f, 10.0f);   // nothing set yet
    click (panel.closeButton, 10.0f, 10.0f);

    std::vector<int> resets;
    int closes = 0;
    panel.onReset = [&] (int m) { resets.push_back (m); };
    panel.onClose = [&] { ++closes; };

    click (panel.resetButton, 10.0f, 10.0f);
    panel.setModule (Filter);
    click (panel.resetButton, 10.0f, 10.0f);
    click (panel.closeButton, 10.0f, 10.0f);

    EXPECT_EQ (resets, (std::vector<int> { Nova, Filter }));
    EXPECT_EQ (closes, 1);
}

TEST_F (PanelTest, AdvancedPanelOptionsWriteTheirParameters)
{
    ui::AdvancedPanel panel (p);
    panel.setBounds (0, 0, 932, 502);
    panel.setModule (Delay);
    setRaw (p, "dly_freeze", 0.0f);
    setRaw (p, "dly_mode", 0.0f);
    startHistory (p);

    auto& freeze = *panel.optionWidgets[4];
    click (freeze, 10.0f, 10.0f);
    EXPECT_EQ (raw (p, "dly_freeze"), 1.0f);

    auto& mode = dynamic_cast<ui::Seg&> (*panel.optionWidgets[1]);
    click (mode, mode.segmentX (2) + 4.0f, 10.0f);
    EXPECT_EQ (raw (p, "dly_mode"), 2.0f);
    EXPECT_EQ (undoSteps (p), 2);
}

TEST_F (PanelTest, AdvancedPanelSeparatorAndBadge)
{
    ui::AdvancedPanel panel (p);
    panel.setBounds (0, 0, 932, 502);

    for (int theme : { 0, 1, 3 })
    {
        useTheme (theme);
        const auto& t = qel::getCurrentTheme();
        panel.setModule (Reverb);
        auto image = render (panel);
        // Four groups of 138: separators at x 156, 294 and 432 from y 306.
        for (int x : { 156, 294, 432 })
            EXPECT_LE (colourDistance (image.getPixelAt (x, 340), t.colour (9)), 2) << theme << " " << x;

        // The badge text is the module colour in dark themes and that colour darkened in the light one.
        const auto c = ui::moduleColour (Reverb);
        const auto expected = t.isLight ? c.darker (0.5f) : c;
        int best = 1000;
        for (int y = 18; y < 40; ++y)
            for (int x = 18; x < 102; ++x)
                best = juce::jmin (best, colourDistance (image.getPixelAt (x, y), expected));
        EXPECT_LE (best, 12) << theme;
        if (t.isLight)
        {
            int bestUndarkened = 1000;
            for (int y = 18; y < 40; ++y)
                for (int x = 18; x < 102; ++x)
                    bestUndarkened = juce::jmin (bestUndarkened, colourDistance (image.getPixelAt (x, y), c));
            EXPECT_GT (bestUndarkened, 40);
        }
    }
}
