#include "AdvancedPanel.h"

#include "Drawing.h"
#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "NoteGrid.h"
#include "Seg.h"
#include "ToggleRow.h"
#include "ValueText.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
namespace
{
constexpr float displayWidth = 552.0f;   // knob groups share the width under the display
constexpr float optionsX = 592.0f;
constexpr float optionsWidth = 322.0f;

const ModuleInfo& catalogueRecord (int module)
{
    return getModuleCatalogue()[(size_t) juce::jlimit (0, numModules - 1, module)];
}

// Left edge of group g's controls and titles: a 12-unit inset after each separator.
float groupX (int g, float columnWidth)
{
    return 18.0f + (float) g * columnWidth + (g > 0 ? 12.0f : 0.0f);
}

using Accent = std::function<juce::Colour()>;

// The module's knob groups side by side under the display, each with its one or two knobs.
std::vector<std::unique_ptr<Knob>> makeKnobGroups (VeltraProcessor& processor, const ModuleInfo& r,
                                                   const Accent& accent)
{
    std::vector<std::unique_ptr<Knob>> made;
    const int numGroups = (int) r.groups.size();
    if (numGroups == 0)
        return made;

    const float cw = displayWidth / (float) numGroups;
    for (int g = 0; g < numGroups; ++g)
    {
        const float gx = groupX (g, cw);
        int k = 0;
        for (const char* id : { r.groups[(size_t) g].idA, r.groups[(size_t) g].idB })
        {
            if (id == nullptr)
                continue;

            auto knob = std::make_unique<Knob> (processor, id, 60.0f, accent);
            knob->setBounds (juce::roundToInt (gx + 66.0f * (float) k - 13.0f), 350, 86, 94);
            made.push_back (std::move (knob));
            ++k;
        }
    }
    return made;
}

// The module's options in a column on the right, top down: selectors and the note grid under their captions
// (added to captions), on/off rows with a divider between two of them.
std::vector<std::unique_ptr<juce::Component>> makeOptions (VeltraProcessor& processor, const ModuleInfo& r,
                                                           const Accent& accent,
                                                           std::vector<AdvancedPanel::Caption>& captions)
{
    int toggleCount = 0;
    for (const auto& option : r.options)
        if (option.kind == OptionKind::Toggle)
            ++toggleCount;

    std::vector<std::unique_ptr<juce::Component>> made;
    float y = 56.0f;
    int t = 0;
    for (const auto& option : r.options)
    {
        std::unique_ptr<juce::Component> widget;

        if (option.kind == OptionKind::Selector)
        {
            captions.push_back ({ fromUtf8 (option.label), { optionsX, y, optionsWidth, 14.0f } });
            widget = makeParamSeg (processor, option.paramId, accent);
            widget->setBounds (juce::Rectangle<float> (optionsX, y + 22.0f, optionsWidth, 26.0f).toNearestInt());
            y += 66.0f;
        }
        else if (option.kind == OptionKind::NoteGrid)
        {
            captions.push_back ({ fromUtf8 (option.label), { optionsX, y, optionsWidth, 14.0f } });
            widget = std::make_unique<NoteGrid> (processor, accent);
            widget->setBounds (juce::Rectangle<float> (optionsX, y + 22.0f, optionsWidth, 88.0f).toNearestInt());
            y += 128.0f;
        }
        else   // toggles, and any kind the catalogue does not know, are on/off rows
        {
            auto row = std::make_unique<ToggleRow> (processor, option.paramId, fromUtf8 (option.label),
                                                    fromUtf8 (option.description), accent);
            row->showDivider = t + 1 < toggleCount;
            ++t;
            row->setBounds (juce::Rectangle<float> (optionsX, y, optionsWidth, 34.0f).toNearestInt());
            widget = std::move (row);
            y += 34.0f;
        }

        made.push_back (std::move (widget));
    }
    return made;
}
} // namespace

AdvancedPanel::AdvancedPanel (VeltraProcessor& p)
    : processor (p), display (p)
{
    display.moduleIndex = moduleIndex;
    addAndMakeVisible (display);
    addAndMakeVisible (resetButton);
    addAndMakeVisible (closeButton);
}

AdvancedPanel::~AdvancedPanel() = default;

void AdvancedPanel::setModule (int module)
{
    moduleIndex = module;
    display.moduleIndex = module;

    for (auto& knob : knobs)
        removeChildComponent (knob.get());
    knobs.clear();
    for (auto& widget : optionWidgets)
        removeChildComponent (widget.get());
    optionWidgets.clear();
    captions.clear();

    const auto& r = catalogueRecord (module);
    const Accent accent = [this] { return moduleColour (moduleIndex); };
    for (auto& knob : makeKnobGroups (processor, r, accent))
    {
        addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }
    for (auto& widget : makeOptions (processor, r, accent, captions))
    {
        addAndMakeVisible (*widget);
        optionWidgets.push_back (std::move (widget));
    }

    resetButton.onClick = [this]
    {
        if (onReset)
            onReset (moduleIndex);
    };
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    repaint();
}

void AdvancedPanel::resized()
{
    display.setBounds (18, 56, 552, 236);
    closeButton.setBounds (getWidth() - 96, 14, 78, 30);
    resetButton.setBounds (closeButton.getX() - 120, 14, 108, 30);
}

void AdvancedPanel::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const bool light = qel::isLightTheme.load();
    const auto c = moduleColour (moduleIndex);
    const auto& r = catalogueRecord (moduleIndex);
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);

    // Body, glow and outline
    g.setGradientFill (juce::ColourGradient (mixColour (theme.colour (3), c, light ? 0.05f : 0.07f), 0.0f, 0.0f,
                                             theme.colour (4), 0.0f, h, false));
    g.fillRoundedRectangle (bounds, 12.0f);
    drawGlow (g, bounds.reduced (1.0f), 12.0f, c, 0.25f, 10.0f);
    g.setColour (mixColour (theme.colour (5), c, 0.45f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);

    // Badge
    const juce::Rectangle<float> badge (18.0f, 18.0f, 84.0f, 22.0f);
    g.setColour (c.withAlpha (0.1f));
    g.fillRoundedRectangle (badge, 6.0f);
    g.setColour (c.withAlpha (0.6f));
    g.drawRoundedRectangle (badge.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (light ? c.darker (0.5f) : c);
    qel::drawTracked (g, "ADVANCED", badge, qel::font (10.0f, 2), 1.5f, juce::Justification::centred);

    // Name and description
    const auto name = fromUtf8 (r.name);
    const auto nameFont = serifFont (22.0f);
    drawText (g, name, { 118.0f, 12.0f, 200.0f, 32.0f }, nameFont, theme.colour (17), juce::Justification::centredLeft);
    drawText (g, fromUtf8 (r.description), { 118.0f + 12.0f + textWidth (name, nameFont), 20.0f, 300.0f, 16.0f },
              qel::font (10.5f, 0), theme.colour (18), juce::Justification::centredLeft);

    // Group headers
    const auto captionColour = theme.colour (20).brighter (0.2f);
    const int numGroups = (int) r.groups.size();
    if (numGroups > 0)
    {
        const float cw = displayWidth / (float) numGroups;
        for (int gi = 0; gi < numGroups; ++gi)
        {
            const float tx = groupX (gi, cw);
            if (gi > 0)
            {
                g.setColour (theme.colour (9));
                g.fillRect (18.0f + (float) gi * cw, 306.0f, 1.0f, 170.0f);
            }
            const auto& group = r.groups[(size_t) gi];
            drawText (g, fromUtf8 (group.title), { tx, 306.0f, cw - 14.0f, 15.0f }, qel::font (11.0f, 2), captionColour,
                      juce::Justification::centredLeft);
            drawText (g, fromUtf8 (group.subtitle), { tx, 321.0f, cw - 14.0f, 13.0f }, qel::font (9.5f, 0),
                      theme.colour (19), juce::Justification::centredLeft);
        }
    }

    for (const auto& caption : captions)
        drawText (g, caption.text, caption.area, qel::font (11.0f, 2), captionColour, juce::Justification::centredLeft);

    // The author's logo, a silhouette in the light theme
    const auto& logo = Gfx::getInstance()->logo;
    if (logo.isValid())
    {
        const float logoHeight = (float) logo.getHeight() * 140.0f / (float) logo.getWidth();
        const juce::Rectangle<float> target (683.0f, h - 20.0f - logoHeight, 140.0f, logoHeight);
        if (light)
        {
            g.setColour (juce::Colour (0xff3a3e47).withAlpha (0.85f));
            g.drawImage (logo, target, juce::RectanglePlacement::centred, true);
        }
        else
        {
            g.setOpacity (0.9f);
            g.drawImage (logo, target, juce::RectanglePlacement::centred, false);
            g.setOpacity (1.0f);
        }
    }
}

} // namespace veltra::ui
