#pragma once

#include <juce_core/juce_core.h>

// The standalone program's settings file (the audio setup, the plug-in's state, the window's place), which
// JUCE's PropertiesFile reads whole with its XML reader, and whose values JUCE then reads as trustingly: the
// audio setup with the same XML reader, the plug-in's state in JUCE's base64 form, whose size field is
// allocated as it stands. So the file is checked before JUCE opens it.
namespace veltra
{
enum class SettingsFileState
{
    missing,   // nothing there: JUCE starts with no settings
    usable,    // a regular file JUCE reads safely
    damaged    // anything else, something other than a regular file included
};

// What stands at `file`. Nothing but a regular file is ever opened, and at most a few megabytes are read.
SettingsFileState checkSettingsFile (const juce::File& file);

// Whether the bytes of a settings file are safe for JUCE to read: small, well-formed UTF-8 markup that JUCE's
// reader reads correctly, a PROPERTIES element of a sane number of values, each value that JUCE would take for
// XML (every value, when the file is saved again) markup that its reader reads correctly too, and the
// plug-in's state in JUCE's base64 form with a size that matches its characters.
bool isUsableSettingsContent (const void* data, size_t numBytes);

} // namespace veltra
