#include "SettingsFileCheck.h"

#include "InputChecks.h"
#include "OutsideFiles.h"

#include <cstring>

namespace veltra
{
namespace
{
// A settings file holds the audio setup, the plug-in's state (a few kilobytes, a third longer in base64) and a
// handful of small values; a file of megabytes is not one.
constexpr size_t maxSettingsFileBytes = 4 << 20;

// The program writes about half a dozen values. JUCE's property set searches those it has for each one it
// adds, so a flood of them would take minutes to load.
constexpr int maxValues = 256;

// Far more than any state the plug-in writes or accepts.
constexpr size_t maxStateBytes = 2 << 20;

// The characters of JUCE's base64 form, in the order of the values they stand for.
constexpr const char* base64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// JUCE's base64 form of a block as MemoryBlock::toBase64Encoding writes it: the size in decimal, a dot, then one
// character for every six bits. MemoryBlock::fromBase64Encoding allocates what the size field says as it stands
// (a negative one wraps round to an enormous size), so the size must be plain digits, sane, and match the
// characters that follow.
bool isBase64Block (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    size_t size = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // The longest sane size has seven digits; this keeps the sum far from overflowing.
        if (++digits > 9)
            return false;
        size = size * 10 + (size_t) (*p - '0');
    }
    if (digits == 0 || *p++ != '.' || size > maxStateBytes)
        return false;
    const size_t characters = (size * 8 + 5) / 6;
    for (size_t i = 0; i < characters; ++i, ++p)
        if (*p == 0 || std::strchr (base64Alphabet, *p) == nullptr)
            return false;
    return *p == 0;
}

// JUCE's reader skips white space (whatever the locale calls so, here every control character too) and gives
// up at once on anything but '<' after it: only a value that starts so is read as XML.
bool isReadAsXml (const juce::String& value)
{
    const auto* p = reinterpret_cast<const unsigned char*> (value.toRawUTF8());
    while (*p != 0 && *p <= ' ')
        ++p;
    return *p == '<';
}

// A value as PropertiesFile::loadAsXml takes it: the first child, written out as XML, or else the attribute.
juce::String valueOf (const juce::XmlElement& entry)
{
    if (const auto* child = entry.getFirstChildElement())
        return child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return entry.getStringAttribute ("val");
}
} // namespace

bool isUsableSettingsContent (const void* data, size_t numBytes)
{
    juce::String text;
    if (numBytes > maxSettingsFileBytes || ! textFromUtf8 (data, numBytes, text) || ! isParsableXmlText (text))
        return false;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return false;

    int count = 0;
    for (const auto* entry : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (++count > maxValues)
            return false;
        // The audio setup is read as XML when the program starts, and every value when the file is saved.
        const auto value = valueOf (*entry);
        if (isReadAsXml (value) && ! isParsableXmlText (value))
            return false;
        if (entry->getStringAttribute ("name") == "filterState" && ! isBase64Block (value))
            return false;
    }
    return true;
}

SettingsFileState checkSettingsFile (const juce::File& file)
{
    switch (pathKind (file))
    {
        case PathKind::nothing:
            return SettingsFileState::missing;
        case PathKind::other:
            return SettingsFileState::damaged;
        case PathKind::regularFile:
            break;
    }
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, maxSettingsFileBytes, bytes))
        return SettingsFileState::damaged;
    return isUsableSettingsContent (bytes.getData(), bytes.getSize()) ? SettingsFileState::usable
                                                                      : SettingsFileState::damaged;
}

} // namespace veltra
