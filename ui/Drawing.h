#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltra::ui
{
// Raised panel in the current theme: gradient 3 to 4, outline 5, a thin top highlight (a soft shadow in light themes).
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner);

// Sunken card in the current theme: fill 6, inner shadow, outline 7.
void drawCard (juce::Graphics& g, juce::Rectangle<float> r, float corner);

// Three widening layers of the colour around r, the outermost the faintest.
void drawGlow (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour,
               float intensity, float spread);

// A solid dot with a radial halo of 3.2 radii when glow > 0.
void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float glow);

// One cell of a segmented row with its centred text: the lit cell glows in the accent, its fill tinted
// towards it by litTint; an unlit cell is drawn in theme colours 10 and 11.
void drawSegmentCell (juce::Graphics& g, juce::Rectangle<float> r, float corner, const juce::String& text,
                      bool lit, juce::Colour accent, float litTint);

// One half of the emblem's tilted ring: the near half, or the far half with back set.
juce::Path ringHalfPath (float scale, juce::Point<float> centre, bool back);

} // namespace veltra::ui
