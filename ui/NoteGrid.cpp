#include "NoteGrid.h"

#include "Drawing.h"
#include "Gfx.h"
#include "../dsp/DspRoutines.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/SharedGfx.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
namespace
{
constexpr float gap = 5.0f;
constexpr float rowPitch = 31.0f;
constexpr float cellHeight = 26.0f;
constexpr float corner = 7.0f;
} // namespace

NoteGrid::NoteGrid (VeltraProcessor& p, std::function<juce::Colour()> accentFn)
    : processor (&p), accent (std::move (accentFn))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NoteGrid::~NoteGrid() = default;

juce::Rectangle<float> NoteGrid::cellArea (int i) const
{
    const float cw = ((float) getWidth() - 20.0f) / 5.0f;
    const int column = i % 5, row = i / 5;
    return { (float) column * (cw + gap), (float) row * rowPitch, cw, cellHeight };
}

juce::String NoteGrid::cellText (int i)
{
    static const char* const lengths[5] = { "1/2", "1/4", "1/8", "1/16", "1/32" };
    static const char* const rows[3] = { "", " D", " T" };
    return juce::String (lengths[i % 5]) + rows[juce::jlimit (0, 2, i / 5)];
}

void NoteGrid::mouseUp (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;

    for (int i = 0; i < numCells; ++i)
    {
        const auto area = cellArea (i);
        if (x >= area.getX() && x < area.getRight() && y >= area.getY() && y < area.getBottom())
        {
            processor->setParam ("dly_note", (float) i);
            processor->setParam ("dly_sync", 1.0f);
            repaint();
            return;
        }
    }
}

void NoteGrid::paint (juce::Graphics& g)
{
    const auto& theme = qel::getCurrentTheme();
    const auto accentColour = accent ? accent() : theme.colour (22);
    const int selected = processor->getParam ("dly_sync") > 0.5f ? dsp::roundChoice (processor->getParam ("dly_note"))
                                                                  : -1;

    for (int i = 0; i < numCells; ++i)
    {
        const auto area = cellArea (i);
        const juce::Rectangle<float> rect (area.getX() + 0.5f, area.getY() + 0.5f,
                                           juce::jmax (area.getWidth() - 1.0f, 0.0f), 25.0f);
        drawSegmentCell (g, rect, corner, cellText (i), i == selected, accentColour, 0.22f);
    }
}

} // namespace veltra::ui
