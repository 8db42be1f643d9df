#include "Seg.h"

#include "DragRule.h"
#include "Drawing.h"
#include "Gfx.h"
#include "ModuleCatalogue.h"
#include "../dsp/DspRoutines.h"
#include "../processor/ParamTable.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
namespace
{
constexpr float gap = 5.0f;
constexpr float corner = 7.0f;
} // namespace

Seg::Seg (std::function<juce::Colour()> accentFn)
    : accent (std::move (accentFn))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Seg::~Seg() = default;

float Seg::segmentWidth (int i) const
{
    return textWidth (labels[i], qel::font (10.5f, 1)) + 22.0f;
}

float Seg::segmentX (int i) const
{
    float x = 0.0f;
    for (int j = 0; j < i; ++j)
        x += segmentWidth (j) + gap;
    return x;
}

void Seg::mouseUp (const juce::MouseEvent& e)
{
    if (releaseEndsDrag (e))
        return;

    const float x = e.position.x, y = e.position.y;
    if (y < 0.0f || y >= segmentHeight)
        return;

    float left = 0.0f;
    for (int i = 0; i < labels.size(); ++i)
    {
        const float width = segmentWidth (i);
        if (x >= left && x < left + width)
        {
            if (onSelect)
                onSelect (i);
            repaint();
            return;
        }
        left += width + gap;
    }
}

void Seg::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const bool light = qel::isLightTheme.load();
    const auto accentColour = accent ? accent() : theme.colour (22);

    float left = 0.0f;
    for (int i = 0; i < labels.size(); ++i)
    {
        const float width = segmentWidth (i);
        const juce::Rectangle<float> r (left + 0.5f, 0.5f, juce::jmax (width - 1.0f, 0.0f),
                                        juce::jmax (segmentHeight - 1.0f, 0.0f));
        drawSegmentCell (g, r, corner, labels[i], isSelected && isSelected (i), accentColour, light ? 0.25f : 0.18f);
        left += width + gap;
    }
}

std::unique_ptr<Seg> makeParamSeg (VeltraProcessor& processor, const juce::String& paramId,
                                   std::function<juce::Colour()> accent)
{
    auto seg = std::make_unique<Seg> (std::move (accent));

    if (const auto* spec = findParamSpec (paramId))
        seg->labels.addTokens (fromUtf8 (spec->choices), "|", "");

    seg->isSelected = [&processor, id = paramId] (int i)
    {
        if (auto* value = processor.apvts.getRawParameterValue (id))
            return dsp::roundChoice (value->load()) == i;
        return i == 0;
    };

    seg->onSelect = [&processor, id = paramId] (int i) { processor.setParam (id, (float) i); };
    return seg;
}

} // namespace veltra::ui
