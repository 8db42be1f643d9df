#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Utf8Text.h"

namespace veltra
{
// The most different element names, and apart from them the most different attribute names, in a text that
// isParsableXmlText lets through. JUCE's reader puts every name it meets into its global string pool, a
// sorted array that takes one insertion per new name and keeps it: a megabyte of names all different costs
// seconds. Ours use a handful: a state VELTRA and PARAM with preset, version, order, id and value, a preset
// file QELPRESET and P with product, order, id and v; the standalone's settings file a dozen or so.
constexpr int maxDistinctNames = 32;

// The most elements (start tags, and character-data sections, which the reader makes elements of) in a text
// that isParsableXmlText lets through. Ours hold a couple of hundred; the reader builds a tree node for each
// one, and a megabyte of empty elements (a quarter of a million) costs well over a tenth of a second.
constexpr int maxElements = 8192;

// JUCE's XML reader recurses once per level of nesting, loops for ever on some constructs and trusts its
// input's encoding. A text is let through only when it is well-formed UTF-8 and plain markup of the kind the
// reader reads correctly: the XML declaration at the very start, then white space and comments, then one
// element holding elements (ASCII names, quoted attributes), text, comments, character data, the five named
// entities and references to Unicode characters (at most a thousand or so in one attribute value), nested
// at most a few dozen levels deep, with at most maxDistinctNames different element names and as many
// different attribute names (exact bytes, so case counts). Anything else (processing instructions after the
// declaration, a document type, other entities, unquoted attributes) is refused. What follows the root
// element is never read by the reader and is not looked at. At most maxElements elements. The check takes time in proportion to the text's length and nothing of the text into JUCE's pool.
bool isParsableXmlText (const juce::String& text);

// A number as juce::String::getDoubleValue reads it. JUCE's reader sums the digits of an exponent in an int,
// which overflows on ten or more of them; such an exponent is cut to nine nines, which gives the same
// result (infinite, or zero) without the overflow.
double readNumber (const juce::String& text);

// A stored real-unit value brought onto the parameter's range; false for a non-finite value, which is skipped.
bool toLegalValue (const juce::RangedAudioParameter& param, double stored, float& legal);

// The parameter's default in real units, on its range.
float defaultRealValue (const juce::RangedAudioParameter& param);

} // namespace veltra
