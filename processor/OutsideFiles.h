#pragma once

#include <juce_core/juce_core.h>

// Reading the files that come from outside the program: user preset files and the editor's settings files.
// Any of them may be something other than a file (a folder, a FIFO, a device, a socket) or far longer than
// any valid one, and reading such a thing whole would freeze the program or exhaust its memory.
namespace veltra
{
// What a path names. A link counts as what it points to, so that a preset a user linked into the presets
// folder from elsewhere is a file; a link to nothing names nothing. One call per platform, beside the
// platform's file reader (OutsideFilesPlatform.h).
enum class PathKind
{
    nothing,
    regularFile,
    other   // a folder, a FIFO, a device, a socket, or what cannot be told
};
PathKind pathKind (const juce::File& file);

inline bool isRegularFile (const juce::File& file) { return pathKind (file) == PathKind::regularFile; }

// The regular files directly inside a folder whose names end in `extension` (matched as the platform's file
// system compares names: with case on Linux, ignoring it on Windows), hidden ones included, in no particular
// order. A name that is not well-formed UTF-8, which a folder on Linux may hold, is left out before JUCE's
// string code ever sees it.
juce::Array<juce::File> findRegularFiles (const juce::File& folder, const juce::String& extension);

// The whole content of a regular file of at most maxBytes bytes, in `bytes`. Anything else (missing, not a
// regular file, unreadable, or longer than maxBytes, which is told by reading at most one byte more) gives
// false and leaves `bytes` empty. Nothing but a regular file is read from.
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);

// The text of a small settings file whose valid content is plain ASCII (a theme key, a window width):
// 8-bit text, also after a UTF-8 byte-order mark, or UTF-16 with its byte-order mark, as text editors save
// it. A missing, unreadable or longer file, and any text with a character outside ASCII, reads as empty, so
// that no byte that JUCE's string code might misread ever reaches it.
juce::String readSettingsText (const juce::File& file);

} // namespace veltra
