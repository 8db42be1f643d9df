#pragma once

// Text saved as UTF-16 with its byte-order mark, as Windows editors save "Unicode" text, made here unit by
// unit so that tests can also make what no editor would.
#include <juce_core/juce_core.h>

#include <vector>

namespace veltra::test
{
// The text's UTF-16 code units, surrogate pairs as two.
inline std::vector<juce::uint16> utf16Units (const juce::String& text)
{
    std::vector<juce::uint16> units;
    const auto utf16 = text.toUTF16();   // held by the text
    for (auto* unit = utf16.getAddress(); *unit != 0; ++unit)
        units.push_back ((juce::uint16) *unit);
    return units;
}

// The mark, then the units, in the byte order asked for.
inline juce::MemoryBlock utf16Bytes (const std::vector<juce::uint16>& units, bool bigEndian)
{
    juce::MemoryOutputStream out;
    const auto write = [&] (juce::uint16 unit)
    {
        out.writeByte ((char) (bigEndian ? unit >> 8 : unit & 0xFF));
        out.writeByte ((char) (bigEndian ? unit & 0xFF : unit >> 8));
    };
    write (0xFEFF);
    for (const auto unit : units)
        write (unit);
    return out.getMemoryBlock();
}

} // namespace veltra::test
