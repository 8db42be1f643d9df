#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltra
{
// States and preset files hold a few hundred elements at most. The XML parser recurses once per nested
// element, so a text with far more tags could exhaust the stack; such a text is refused before parsing.
bool isParsableXmlText (const juce::String& text);

// A stored real-unit value brought onto the parameter's range; false for a non-finite value, which is skipped.
bool toLegalValue (const juce::RangedAudioParameter& param, double stored, float& legal);

// The parameter's default in real units, on its range.
float defaultRealValue (const juce::RangedAudioParameter& param);

} // namespace veltra
