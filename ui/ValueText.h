#pragma once

#include <juce_graphics/juce_graphics.h>

class VeltraProcessor;

namespace veltra
{
struct ParamSpec;

namespace ui
{
// Names of the ten synchronised LFO cycle lengths, in the order of the modules' synced rates.
extern const char* const rateNoteNames[10];

// The text shown for a parameter's value, given in the parameter's own units.
juce::String formatParamValue (VeltraProcessor& processor, const ParamSpec& spec, float value);

juce::String formatHz (float hz);
juce::String formatMs (float ms);
juce::String formatSignedPercent (float v);

// The Delay's effective time: the note value at the host tempo when synchronised, else "dly_ms".
float currentDelayMs (VeltraProcessor& processor);

// a moved towards b by t (clamped to 0..1).
juce::Colour mixColour (juce::Colour a, juce::Colour b, float t);

} // namespace ui
} // namespace veltra
