#include "OutsideFiles.h"

namespace veltra
{
namespace
{
// The longest valid settings text is a theme key of ten letters; 64 bytes leave room for white space and a
// byte-order mark around it, even in UTF-16. A longer file is not a settings file.
constexpr size_t maxSettingsFileBytes = 64;

bool isAscii (juce::uint32 c) { return c >= 1 && c < 0x80; }
} // namespace

juce::String readSettingsText (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, maxSettingsFileBytes, bytes))
        return {};

    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    const size_t n = bytes.getSize();
    size_t at = 0, width = 1;
    bool bigEndian = false;
    if (n >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
        at = 3;
    else if (n >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff)))
    {
        at = 2;
        width = 2;
        bigEndian = b[0] == 0xfe;
        if (n % 2 != 0)
            return {};
    }

    juce::String text;
    text.preallocateBytes (n);
    for (; at < n; at += width)
    {
        const juce::uint32 c = width == 1 ? b[at] : bigEndian ? (juce::uint32) (b[at] << 8 | b[at + 1])
                                                              : (juce::uint32) (b[at + 1] << 8 | b[at]);
        if (! isAscii (c))
            return {};
        text += (juce::juce_wchar) c;
    }
    return text;
}

} // namespace veltra
