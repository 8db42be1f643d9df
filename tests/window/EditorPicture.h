#pragma once

#include "X11Screen.h"
#include "qel/Theme.h"

#include <juce_graphics/juce_graphics.h>

// Whether a screenshot shows the editor drawn, judged on the parts of the 1200 x 700 design whose colours
// follow from the theme alone, whatever the preset or the animation.
namespace veltra::window
{
juce::Image toImage (const Screenshot& shot);

// What is wrong with the editor drawn in `area` of `screen` for `theme`; empty when it looks drawn.
juce::StringArray findDrawingFaults (const juce::Image& screen, juce::Rectangle<int> area, const qel::Theme& theme);

bool savePng (const juce::Image& image, const juce::File& file);

} // namespace veltra::window
