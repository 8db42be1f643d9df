#include "OutsideFilesPlatform.h"

namespace veltra
{
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    platform::RegularFileReader reader (file);
    if (! reader.isOpen())
        return false;

    // Room for the reported size and one byte more, which tells a file that is longer (or grew) from one that
    // ends; grown when the size was wrong, never past the limit and that one byte.
    const size_t limit = maxBytes + 1;
    juce::MemoryBlock buffer ((size_t) juce::jlimit ((juce::int64) 0, (juce::int64) maxBytes, reader.reportedSize()) + 1);
    size_t total = 0;
    for (;;)
    {
        if (total == buffer.getSize())
        {
            if (total >= limit)
                break;
            buffer.setSize (juce::jmin (limit, total * 2), false);
        }
        const auto got = reader.read (static_cast<char*> (buffer.getData()) + total, buffer.getSize() - total);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += (size_t) got;
    }

    if (total > maxBytes)
        return false;
    buffer.setSize (total);
    bytes.swapWith (buffer);
    return true;
}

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
