#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltra
{
// JUCE's string code decodes UTF-8 without checking it: a stray byte can make it read or copy the wrong
// number of bytes. Bytes from outside become text only through these checks.

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short, and no zero byte.
bool isStrictUtf8 (const char* bytes, size_t numBytes);

// Bytes from outside (a state's text, a file's contents) as text, when they are well-formed UTF-8. A leading
// byte-order mark is dropped and zero bytes at the end (padding) are ignored; a zero byte before other
// bytes is refused. False, with text left alone, for anything else.
bool textFromUtf8 (const void* data, size_t numBytes, juce::String& text);

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, so that it
// can be written out and read back (a file name on Linux may hold any bytes).
juce::String withValidUtf8 (const juce::String& text);

// JUCE's XML reader recurses once per level of nesting, loops for ever on some constructs and trusts its
// input's encoding. A text is let through only when it is well-formed UTF-8 and plain markup of the kind the
// reader reads correctly: the XML declaration at the very start, then white space and comments, then one
// element holding elements (ASCII names, quoted attributes), text, comments, character data, the five named
// entities and references to Unicode characters (at most a thousand or so in one attribute value), nested
// at most a few dozen levels deep. Anything else (processing instructions after the declaration, a document
// type, other entities, unquoted attributes) is refused. What follows the root element is never read by the
// reader and is not looked at. The number of elements side by side is not limited.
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
