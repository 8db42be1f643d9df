#include "Utf8Text.h"

#include <cstring>
#include <limits>

namespace veltra
{
namespace
{
// The lead bytes of well-formed UTF-8 sequences of two to four bytes, with the range allowed for the byte
// after the lead (the ranges that keep out overlong forms, surrogates and code points above U+10FFFF); every
// further byte is 0x80..0xBF.
struct Utf8Lead
{
    unsigned char first, last, secondMin, secondMax;
    int length;
};

constexpr Utf8Lead utf8Leads[] = {
    { 0xC2, 0xDF, 0x80, 0xBF, 2 },
    { 0xE0, 0xE0, 0xA0, 0xBF, 3 },
    { 0xE1, 0xEC, 0x80, 0xBF, 3 },
    { 0xED, 0xED, 0x80, 0x9F, 3 },
    { 0xEE, 0xEF, 0x80, 0xBF, 3 },
    { 0xF0, 0xF0, 0x90, 0xBF, 4 },
    { 0xF1, 0xF3, 0x80, 0xBF, 4 },
    { 0xF4, 0xF4, 0x80, 0x8F, 4 },
};

// The length of the well-formed sequence at p (1 for a non-zero ASCII byte), or 0 when there is none there.
size_t utf8SequenceLength (const unsigned char* p, size_t available)
{
    if (p[0] != 0 && p[0] < 0x80)
        return 1;
    for (const auto& lead : utf8Leads)
    {
        if (p[0] < lead.first || p[0] > lead.last)
            continue;
        if (available < (size_t) lead.length || p[1] < lead.secondMin || p[1] > lead.secondMax)
            return 0;
        for (int i = 2; i < lead.length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return 0;
        return (size_t) lead.length;
    }
    return 0;
}

} // namespace

bool isStrictUtf8 (const char* bytes, size_t numBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < numBytes;)
    {
        const auto n = utf8SequenceLength (p + i, numBytes - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool textFromUtf8 (const void* data, size_t numBytes, juce::String& result)
{
    const auto* bytes = static_cast<const char*> (data);
    if ((bytes == nullptr && numBytes > 0) || numBytes > (size_t) std::numeric_limits<int>::max())
        return false;
    if (numBytes >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }
    while (numBytes > 0 && bytes[numBytes - 1] == 0)
        --numBytes;
    if (! isStrictUtf8 (bytes, numBytes))
        return false;
    result = juce::String::fromUTF8 (bytes, (int) numBytes);
    return true;
}

bool textFromUtf16 (const void* data, size_t numBytes, juce::String& text)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || numBytes < 2 || numBytes % 2 != 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return false;
    const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (! bigEndian && ! (bytes[0] == 0xFF && bytes[1] == 0xFE))
        return false;

    const auto unitAt = [&] (size_t i) -> juce::uint32
    {
        return bigEndian ? (juce::uint32) (bytes[i] << 8 | bytes[i + 1]) : (juce::uint32) (bytes[i + 1] << 8 | bytes[i]);
    };
    // Three bytes of UTF-8 at most for each unit: a pair of units is one character of four.
    juce::MemoryOutputStream out ((numBytes / 2) * 3);
    for (size_t i = 2; i < numBytes; i += 2)
    {
        auto c = unitAt (i);
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            i += 2;
            const auto low = i < numBytes ? unitAt (i) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        char encoded[4];
        juce::CharPointer_UTF8 end (encoded);
        end.write ((juce::juce_wchar) c);
        out.write (encoded, (size_t) (end.getAddress() - encoded));
    }
    return textFromUtf8 (out.getData(), out.getDataSize(), text);
}

juce::String withValidUtf8 (const juce::String& text)
{
    const char* bytes = text.toRawUTF8();
    const size_t numBytes = std::strlen (bytes);
    if (isStrictUtf8 (bytes, numBytes))
        return text;

    juce::MemoryOutputStream out;
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < numBytes;)
    {
        const auto n = utf8SequenceLength (p + i, numBytes - i);
        if (n == 0)
        {
            out.write ("\xEF\xBF\xBD", 3);
            ++i;
        }
        else
        {
            out.write (p + i, n);
            i += n;
        }
    }
    return out.toUTF8();
}

} // namespace veltra
