#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltra
{
// JUCE's XML reader recurses once per level of nesting, so a deeply nested text could exhaust the stack. A
// text is let through only when it is plain markup (elements, quoted attributes, comments, character data,
// processing instructions, the five named entities and character references) nested at most a few dozen
// levels deep; anything the reader might expand into more markup (a document type, another entity) is
// refused. The number of elements side by side is not limited.
bool isParsableXmlText (const juce::String& text);

// A stored real-unit value brought onto the parameter's range; false for a non-finite value, which is skipped.
bool toLegalValue (const juce::RangedAudioParameter& param, double stored, float& legal);

// The parameter's default in real units, on its range.
float defaultRealValue (const juce::RangedAudioParameter& param);

} // namespace veltra
