#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltra::ui
{
// Strokes the module's small line icon into the area; an index outside 0..8 draws the Noise icon.
void drawModuleIcon (juce::Graphics& g, int module, juce::Rectangle<float> area, juce::Colour colour);

} // namespace veltra::ui
