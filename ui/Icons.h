#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltra::ui
{
// Line icons 1..8 (reset, presets, undo, settings, close, advanced, previous, next) stroked in the colour
// inside the largest square centred in the area; any other number draws nothing.
void drawIcon (juce::Graphics& g, int icon, juce::Rectangle<float> area, juce::Colour colour);

} // namespace veltra::ui
