/*
 * Builds the whole interface and keeps it in step with the processor. The constructor wires child
 * callbacks to shared actions such as select and refresh, which push the selected module into
 * every view and repaint. resized places children at fixed design coordinates, and mouseUp
 * hit-tests the header's preset bar and A/B switch, which are painted rather than being
 * components. Each tick advances the galaxy and advanced-display animations and repaints meters
 * whose bar heights moved. It then repaints every state-showing widget only when a parameter hash,
 * the preset name or the chain order differs from the last tick's.
 */
#include "Content.h"

#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "PresetsMenu.h"
#include "Seg.h"
#include "SettingsMenu.h"
#include "../qel/Theme.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
// Master knob parameter ids, left to right; the loop below reads exactly six.
const char* const masterIds[6] = { "m_color", "m_space", "m_width", "m_low", "m_high", "m_vol" };
// The identity order, module i at position i, which the init button restores.
const VeltraProcessor::ChainOrder moduleOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
} // namespace

Content::Content (VeltraProcessor& p, std::function<void()> themeChanged)
    : processor (p),
      onThemeChanged (std::move (themeChanged)),
      chainView (p),
      galaxyView (p),
      sidePanel (p),
      advancedPanel (p)
{
    // The advanced panel is added hidden because it takes the place of the galaxy and side panel
    // only while open.
    for (auto* c : std::initializer_list<juce::Component*> { &chainView, &galaxyView, &sidePanel, &initButton,
                                                             &presetsButton, &undoButton, &settingsButton,
                                                             &bypassButton, &panicButton })
        addAndMakeVisible (c);
    addChildComponent (advancedPanel);

    // Shifting the origin by minus the galaxy's position lines the content background up under it;
    // with the galaxy at (266, 80), background point (266, 80) lands at its (0, 0). false leaves
    // the meter bars out.
    galaxyView.paintBehind = [this] (juce::Graphics& g)
    {
        g.setOrigin (-galaxyView.getPosition());
        paintBackground (g, false);
    };

    chainView.onSelect = [this] (int module) { select (module); };
    chainView.onOrderChanged = [this]
    {
        sidePanel.repaint();
        galaxyView.repaint();
    };
    // select runs after the visibility change so it takes its advanced branch and sets the
    // matching hint.
    sidePanel.onAdvanced = [this]
    {
        advancedPanel.setVisible (true);
        galaxyView.setVisible (false);
        sidePanel.setVisible (false);
        advancedPanel.setModule (selectedModule);
        select (selectedModule);
    };
    advancedPanel.onClose = [this]
    {
        advancedPanel.setVisible (false);
        galaxyView.setVisible (true);
        sidePanel.setVisible (true);
        // Selecting again after hiding the panel restores the drag hint.
        select (selectedModule);
    };
    advancedPanel.onReset = [this] (int module)
    {
        resetModuleParams (chainView, module);
        refresh();
    };
    initButton.onClick = [this]
    {
        // Loading factory preset 0 does not reset the order, so the identity order is set
        // explicitly.
        processor.presets.loadFactoryPreset (0);
        processor.setChainOrder (moduleOrder);
        refresh();
    };
    presetsButton.onClick = [this] { openPresetsMenu (&presetsButton); };
    undoButton.onClick = [this]
    {
        processor.apvts.copyState();   // a gesture not yet flushed to the tree belongs in the history first
        processor.undoManager.undo();
        refresh();
    };
    settingsButton.onClick = [this] { showSettingsMenu (*this); };
    bypassButton.onClick = [this]
    {
        // Toggles around the 0.5 threshold, writing exactly 0 or 1.
        processor.setParam ("m_bypass", processor.getParam ("m_bypass") > 0.5f ? 0.0f : 1.0f);
        repaint();
    };
    bypassButton.isOn = [this] { return processor.getParam ("m_bypass") > 0.5f; };
    // Only raises the processor's flag atomically; the button does nothing else.
    panicButton.onClick = [this] { processor.resetRequested.exchange (true); };

    for (int i = 0; i < 6; ++i)
    {
        auto knob = std::make_unique<Knob> (processor, masterIds[i], 54.0f,
                                            [] { return qel::getCurrentTheme().colour (22); });
        // Knobs sit 70 apart from x 384, so the sixth spans 734 to 804.
        knob->setBounds (384 + 70 * i, 594, 70, 88);
        addAndMakeVisible (*knob);
        masterKnobs.push_back (std::move (knob));
    }

    setSize (1200, 700);
    // Module 3 matches the default of selectedModule and chainView.selected.
    select (3);
}

Content::~Content() = default;

void Content::resized()
{
    chainView.setBounds (12, 70, 232, 618);
    galaxyView.setBounds (266, 80, 556, 482);
    sidePanel.setBounds (844, 70, 344, 502);
    advancedPanel.setBounds (256, 70, 932, 502);
    initButton.setBounds (410, 11, 34, 34);
    presetsButton.setBounds (756, 11, 34, 34);
    undoButton.setBounds (1004, 12, 34, 34);
    settingsButton.setBounds (1146, 12, 34, 34);
    bypassButton.setFrameWithGlowRoom ({ 1088, 598, 84, 34 });   // lit, it glows beyond its frame
    panicButton.setBounds (1088, 640, 84, 34);
}

void Content::select (int module)
{
    selectedModule = module;
    chainView.selected = module;
    galaxyView.selected = module;
    sidePanel.setModule (module);

    if (advancedPanel.isVisible())
    {
        advancedPanel.setModule (module);
        const auto& catalogue = getModuleCatalogue();
        // An out-of-range module leaves the name empty instead of indexing past the catalogue.
        const auto name = module >= 0 && module < (int) catalogue.size() ? fromUtf8 (catalogue[(size_t) module].name)
                                                                         : juce::String();
        chainView.hint = "Advanced de " + name + " abierto. Toca otro efecto para editarlo.";
    }
    else
    {
        chainView.hint = "Arrastra para cambiar el orden. Toca un efecto para editarlo.";
    }

    repaint();
}

void Content::refresh()
{
    sidePanel.setModule (selectedModule);
    if (advancedPanel.isVisible())
        advancedPanel.setModule (selectedModule);
    repaintTree (*this);
}

void Content::repaintTree (juce::Component& c)
{
    c.repaint();
    // Recurses so every descendant, however deep, is repainted.
    for (auto* child : c.getChildren())
        repaintTree (*child);
}

void Content::openPresetsMenu (juce::Component* anchor)
{
    // The save dialog may close after this content is gone.
    showPresetsMenu (processor.presets, anchor, [weak = juce::Component::SafePointer<Content> (this)]
    {
        if (weak != nullptr)
            weak->refresh();
    });
}

void Content::mouseUp (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;

    // Preset bar area: the 26 px at each end step presets and the middle opens the menu anchored
    // at this content. For example, x = 460 steps back and x = 600 opens the menu.
    if (x >= 450.0f && x < 750.0f && y >= 11.0f && y < 45.0f)
    {
        if (x < 476.0f)
        {
            processor.presets.stepPreset (-1);
            refresh();
        }
        else if (x > 724.0f)
        {
            processor.presets.stepPreset (1);
            refresh();
        }
        else
        {
            openPresetsMenu (this);
        }
        return;
    }

    if (x >= 934.0f && x < 996.0f && y >= 14.0f && y < 44.0f)
    {
        // The switch splits at x 965: x = 970 picks slot 1. Refresh runs even when the slot is
        // unchanged.
        const int target = x >= 965.0f ? 1 : 0;
        if (target != processor.abSlot)
            processor.switchAbSlot (target);
        refresh();
    }
}

float Content::parameterHash() const
{
    float h = 0.0f;
    // Normalised values are non-negative, so h is never below zero and the initial lastParamHash
    // of -1 makes the first tick count as a change. Scaling by 1.0001 makes the result depend on
    // parameter order.
    for (auto* param : processor.getParameters())
        h = param->getValue() + h * 1.0001f;
    return h;
}

void Content::tick()
{
    chainView.tick();

    if (galaxyView.isVisible())
    {
        const float level = juce::jmax (processor.outputLevels[0].load(), processor.outputLevels[1].load());
        galaxyView.orbitTime += tickSeconds;
        // The spin rate grows with energy capped at 1, from 0.035 to 0.085 per second.
        galaxyView.diskAngle += ((double) juce::jmin (galaxyView.energy, 1.0f) * 0.05 + 0.035) * tickSeconds;
        // Energy eases 15% of the way toward the louder output channel each tick: from 0 with
        // level 1, it reaches 0.15 after one tick.
        galaxyView.energy += (level - galaxyView.energy) * 0.15f;
        galaxyView.repaintMoved();
    }

    if (advancedPanel.isVisible())
    {
        advancedPanel.display.time += tickSeconds;
        // A display that does not change every tick is repainted only through repaintOnChange.
        if (advancedPanel.display.changesEveryTick())
            advancedPanel.display.repaint();
    }

    repaintMeters();

    const float h = parameterHash();
    const auto order = processor.getChainOrder();
    // NaN compares unequal, so a NaN on either side counts as a change.
    const bool changed = ! (h == lastParamHash) || processor.presets.currentPresetName != lastPresetName
                         || order != lastChainOrder;
    if (! changed)
        return;

    lastParamHash = h;
    lastPresetName = processor.presets.currentPresetName;
    lastChainOrder = order;
    repaintOnChange();
}

void Content::repaintMeters()
{
    // A meter is repainted when one of its bars would be drawn at another height.
    const std::atomic<float>* levels[2] = { processor.inputLevels, processor.outputLevels };
    // shownMeters start at -1, which no fraction equals, so the first tick repaints both meters.
    const juce::Rectangle<int> areas[2] = { inputMeterArea, outputMeterArea };
    for (int meter = 0; meter < 2; ++meter)
    {
        const float left = meterFraction (levels[meter][0].load()), right = meterFraction (levels[meter][1].load());
        if (left != shownMeters[meter][0] || right != shownMeters[meter][1])
        {
            shownMeters[meter][0] = left;
            shownMeters[meter][1] = right;
            repaint (areas[meter]);
        }
    }
}

void Content::repaintOnChange()
{
    chainView.repaint();
    sidePanel.repaint();
    for (auto& knob : sidePanel.knobs)
        knob->repaint();
    if (sidePanel.selector != nullptr)
        sidePanel.selector->repaint();
    advancedPanel.repaint();
    for (auto& knob : advancedPanel.knobs)
        knob->repaint();
    for (auto& widget : advancedPanel.optionWidgets)
        widget->repaint();
    bypassButton.repaint();
    for (auto& knob : masterKnobs)
        knob->repaint();
    // Covers the painted preset bar (450 to 750, 11 to 45) with a 2 px margin, so name and caption
    // changes show.
    repaint (448, 9, 304, 38);
}

} // namespace veltra::ui
