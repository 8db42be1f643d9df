#include "SidePanel.h"

#include "Drawing.h"
#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "../dsp/DspRoutines.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
namespace
{
const ModuleInfo& catalogueRecord (int module)
{
    return getModuleCatalogue()[(size_t) juce::jlimit (0, numModules - 1, module)];
}

// The fixed Delay selector: segments 0..3 are these "dly_note" indices, segment 4 is free time.
constexpr int delayNoteOfSegment[4] = { 1, 7, 2, 3 };
} // namespace

SidePanel::SidePanel (VeltraProcessor& p)
    : processor (p)
{
    advancedButton.accent = [this] { return moduleColour (moduleIndex); };
    addAndMakeVisible (advancedButton);
    setInterceptsMouseClicks (false, true);
}

SidePanel::~SidePanel() = default;

void SidePanel::setModule (int module)
{
    moduleIndex = module;

    for (auto& knob : knobs)
        removeChildComponent (knob.get());
    knobs.clear();
    if (selector != nullptr)
        removeChildComponent (selector.get());
    selector.reset();

    const auto& r = catalogueRecord (module);
    addKnob (r.panelIds[0], 118.0f, 85.0f, 70.0f);
    addKnob (r.panelIds[1], 118.0f, 241.0f, 70.0f);
    addKnob (r.panelIds[2], 78.0f, 57.0f, 232.0f);
    addKnob (r.panelIds[3], 78.0f, 172.0f, 232.0f);
    addKnob (r.panelIds[4], 78.0f, 287.0f, 232.0f);

    if (r.panelIds[5] != nullptr)
        selector = makeParamSeg (processor, r.panelIds[5], [this] { return moduleColour (moduleIndex); });
    else
        selector = makeDelayNoteSeg();

    selector->setBounds (18, 391, juce::jmax (getWidth() - 36, 0), 26);
    addAndMakeVisible (*selector);

    advancedButton.onClick = [this]
    {
        if (onAdvanced)
            onAdvanced();
    };

    repaint();
}

std::unique_ptr<Seg> SidePanel::makeDelayNoteSeg()
{
    auto seg = std::make_unique<Seg> ([this] { return moduleColour (moduleIndex); });
    seg->labels = { "1/4", "1/8 D", "1/8", "1/16", "Libre" };

    auto& proc = processor;
    seg->isSelected = [&proc] (int i)
    {
        const bool sync = proc.getParam ("dly_sync") > 0.5f;
        if (i == 4)
            return ! sync;
        return sync && i >= 0 && i < 4 && dsp::roundChoice (proc.getParam ("dly_note")) == delayNoteOfSegment[i];
    };

    seg->onSelect = [&proc] (int i)
    {
        if (i == 4)
        {
            proc.setParam ("dly_sync", 0.0f);
        }
        else if (i >= 0 && i < 4)
        {
            proc.setParam ("dly_note", (float) delayNoteOfSegment[i]);
            proc.setParam ("dly_sync", 1.0f);
        }
    };
    return seg;
}

void SidePanel::addKnob (const char* paramId, float dialSize, float centreX, float top)
{
    if (paramId == nullptr)
        return;

    auto knob = std::make_unique<Knob> (processor, paramId, dialSize, [this] { return moduleColour (moduleIndex); });
    const int w = juce::jmax ((int) dialSize + 12, 86);
    const int h = (int) dialSize + 34;
    knob->setBounds (juce::roundToInt (centreX - (float) w / 2.0f), (int) top, w, h);
    addAndMakeVisible (*knob);
    knobs.push_back (std::move (knob));
}

juce::String SidePanel::statusText() const
{
    const int m = juce::jlimit (0, numModules - 1, moduleIndex);
    if (processor.getParam (moduleOnParamId (m)) <= 0.5f)
        return "Apagado";

    const auto order = processor.getChainOrder();
    int position = 0;
    for (int p = 0; p < numModules; ++p)
        if (order[(size_t) p] == m)
            position = p;

    return fromUtf8 ("Posición ") + juce::String (position + 1) + " de 10";
}

void SidePanel::resized()
{
    advancedButton.setFrameWithGlowRoom ({ 18, getHeight() - 56, getWidth() - 36, 40 });
}

void SidePanel::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const auto c = moduleColour (moduleIndex);
    const auto& r = catalogueRecord (moduleIndex);
    const float w = (float) getWidth();

    const juce::Rectangle<float> chip (18.0f, 22.0f, 12.0f, 12.0f);
    drawGlow (g, chip, 4.0f, c, 0.8f, 5.0f);
    g.setColour (c);
    g.fillRoundedRectangle (chip, 4.0f);

    drawText (g, fromUtf8 (r.name), { 39.0f, 12.0f, 220.0f, 30.0f }, serifFont (21.0f), theme.colour (17),
              juce::Justification::centredLeft);
    drawText (g, fromUtf8 (r.description), { 18.0f, 42.0f, 300.0f, 14.0f }, qel::font (10.5f, 0), theme.colour (18),
              juce::Justification::centredLeft);

    drawText (g, statusText(), { w - 158.0f, 18.0f, 140.0f, 14.0f }, qel::font (10.0f, 0), theme.colour (19),
              juce::Justification::centredRight);

    drawText (g, fromUtf8 (r.selectorLabel), { 18.0f, 372.0f, 200.0f, 14.0f }, qel::font (10.5f, 1), theme.colour (18),
              juce::Justification::centredLeft);
}

} // namespace veltra::ui
