#pragma once

#include <juce_core/juce_core.h>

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

// Bytes from outside that are UTF-16 with its byte-order mark, little- or big-endian (as Windows editors save
// "Unicode" text), as text: an even number of bytes, every surrogate in a pair, and the decoded text then
// taken as textFromUtf8 takes it (zero code units only as padding at the end). False, with text left alone,
// for anything else.
bool textFromUtf16 (const void* data, size_t numBytes, juce::String& text);

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, so that it
// can be written out and read back (a file name on Linux may hold any bytes).
juce::String withValidUtf8 (const juce::String& text);

} // namespace veltra
