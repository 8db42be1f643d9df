#include "Mutator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace veltra::fuzz
{
namespace
{
// Bytes that decoders and parsers treat specially: zero, lone continuation and lead bytes, the lead of
// surrogates and of the last plane, bytes that are never UTF-8, and the characters of markup.
const unsigned char interestingBytes[] = { 0x00, 0x80, 0xAC, 0xBF, 0xC0, 0xC1, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF,
                                           '<', '>', '&', '"', '\'', ';', '/', '?', '!', ',', '=', '#', ' ', '\r', '\n' };

// Snippets: markup the readers handle in their own ways, entities and references out of range, broken
// and overlong UTF-8, byte-order marks, and numbers no parameter can hold.
const char* const snippets[] = {
    "<?x?>", "<?x?>a", "<?xml version=\"1.0\"?>", "<!--", "-->", "<!-- c -->", "<![CDATA[", "]]>", "<![CDATA[x]]>",
    "<!DOCTYPE a [<!ENTITY e \"<a><a>\">]>", "&e;", "&amp;", "&lt;", "&#0;", "&#60;", "&#xD800;", "&#x110000;",
    "&#1114111;", "&#99999999999999;", "&#x41", "&", "</", "/>", "<a>", "</a>", "<a/>", "< a>", "<a b=1>",
    "<PARAM id=\"m_vol\" value=\"12\"/>", "<PARAM id=\"m_vol\" value=\"nan\"/>", "<P id=\"rev_decay\" v=\"1e308\"/>",
    " x=\"1\"", " preset=\"x\"", " order=\"noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat\"", "=\"", "\"", "'",
    "1e309", "-1e999", "nan", "-inf", "1e-320", "99999999999999999999999999999999", "0x7fffffff", "-0",
    "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xC0\xBC", "\xC0\x80", "\xE0\x80\xBC", "\xED\xA0\x80", "\xED\xBF\xBF",
    "\xF4\x90\x80\x80", "\xF0\x9F\x8E\xA4", "\xE2\x82", "\xC3", "\xC3\xB1", "\x80\x80\x80",
};

// 32-bit values for length fields and counts.
const uint32_t interestingWords[] = { 0, 1, 8, 9, 0x7F, 0x80, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                      0xFFFFFFF7 };

Bytes bytesOf (const char* text)
{
    return Bytes (text, text + std::strlen (text));
}

void insertAt (Bytes& data, size_t at, const Bytes& what)
{
    data.insert (data.begin() + (std::ptrdiff_t) at, what.begin(), what.end());
}

// A length that favours short ranges but now and then reaches far.
size_t rangeLength (Random& random, size_t available)
{
    if (available == 0)
        return 0;
    const size_t limit = random.below (4) == 0 ? available : std::min<size_t> (available, 16);
    return 1 + random.below (limit);
}

void mutateOnce (Bytes& data, Random& random, const std::vector<Bytes>& donors, size_t maxSize)
{
    const size_t size = data.size();
    const size_t at = random.below (size + 1);   // a place between bytes, the end included
    const size_t pos = random.below (size);      // a byte (meaningless when there is none)

    switch (random.below (12))
    {
        case 0:   // a bit flipped
            if (size > 0)
                data[pos] ^= (unsigned char) (1u << random.below (8));
            break;
        case 1:   // a byte made an interesting one
            if (size > 0)
                data[pos] = interestingBytes[random.below (std::size (interestingBytes))];
            break;
        case 2:   // a byte made anything
            if (size > 0)
                data[pos] = (unsigned char) random.next();
            break;
        case 3:   // interesting bytes inserted
            for (size_t n = 1 + random.below (3); n > 0; --n)
                data.insert (data.begin() + (std::ptrdiff_t) at, interestingBytes[random.below (std::size (interestingBytes))]);
            break;
        case 4:
        case 5:   // a snippet inserted, or written over bytes
        {
            const auto snippet = bytesOf (snippets[random.below (std::size (snippets))]);
            if (random.below (2) == 0 && size > 0)
                data.erase (data.begin() + (std::ptrdiff_t) pos,
                            data.begin() + (std::ptrdiff_t) std::min (size, pos + snippet.size()));
            insertAt (data, std::min (at, data.size()), snippet);
            break;
        }
        case 6:   // a range deleted
            if (size > 0)
                data.erase (data.begin() + (std::ptrdiff_t) pos,
                            data.begin() + (std::ptrdiff_t) (pos + rangeLength (random, size - pos)));
            break;
        case 7:   // a splice: a range of another input in place of a range of this one
        {
            const auto& donor = donors[random.below (donors.size())];
            if (donor.empty())
                break;
            const size_t from = random.below (donor.size());
            const size_t length = rangeLength (random, donor.size() - from);
            if (size > 0)
                data.erase (data.begin() + (std::ptrdiff_t) pos,
                            data.begin() + (std::ptrdiff_t) (pos + rangeLength (random, size - pos)));
            insertAt (data, std::min (at, data.size()),
                      Bytes (donor.begin() + (std::ptrdiff_t) from, donor.begin() + (std::ptrdiff_t) (from + length)));
            break;
        }
        case 8:   // a chunk repeated
        {
            if (size == 0)
                break;
            const Bytes chunk (data.begin() + (std::ptrdiff_t) pos,
                               data.begin() + (std::ptrdiff_t) (pos + rangeLength (random, size - pos)));
            Bytes repeated;
            for (size_t n = 2 + random.below (random.below (4) == 0 ? 5000 : 20); n > 0 && repeated.size() < maxSize; --n)
                repeated.insert (repeated.end(), chunk.begin(), chunk.end());
            insertAt (data, pos, repeated);
            break;
        }
        case 9:   // deep nesting
        {
            static const char* const opens[] = { "<a>", "<a x=\"1\">", "<PARAM>", "<!--", "<![CDATA[" };
            const auto open = bytesOf (opens[random.below (std::size (opens))]);
            Bytes nested;
            for (size_t n = 1 + random.below (random.below (3) == 0 ? 100000 : 80); n > 0 && nested.size() < maxSize; --n)
                nested.insert (nested.end(), open.begin(), open.end());
            insertAt (data, at, nested);
            break;
        }
        case 10:   // a 32-bit word written over four bytes (the length in a state's head, most often)
        {
            if (size < 4)
                break;
            const size_t where = size >= 8 && random.below (2) == 0 ? 4 : random.below (size - 3);
            uint32_t word = interestingWords[random.below (std::size (interestingWords))];
            if (random.below (3) == 0)
                word = (uint32_t) (size - 8 + random.below (5) - 2);
            for (int i = 0; i < 4; ++i)
                data[where + (size_t) i] = (unsigned char) (word >> (8 * i));
            break;
        }
        default:   // cut short
            data.resize (random.below (size + 1));
            break;
    }

    if (data.size() > maxSize)
        data.resize (maxSize);
}
} // namespace

Random randomForInput (uint64_t seed, uint64_t index)
{
    Random mix (seed ^ (index * 0xD1B54A32D192ED03ull));
    mix.next();
    return Random (mix.next());
}

void mutate (Bytes& data, Random& random, const std::vector<Bytes>& donors, size_t maxSize)
{
    for (size_t n = 1 + random.below (4); n > 0; --n)
        mutateOnce (data, random, donors, maxSize);
}

uint64_t numberFromEnvironment (const char* name, uint64_t fallback)
{
    const char* text = std::getenv (name);
    if (text == nullptr || *text == 0)
        return fallback;
    char* end = nullptr;
    const auto value = std::strtoull (text, &end, 0);
    return *end == 0 ? (uint64_t) value : fallback;
}

std::string escaped (const Bytes& data, size_t maxBytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < data.size() && i < maxBytes; ++i)
    {
        const auto c = data[i];
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"')
            text += (char) c;
        else
            text += std::string ("\\x") + hex[c >> 4] + hex[c & 15];
    }
    if (data.size() > maxBytes)
        text += "...";
    return text;
}

} // namespace veltra::fuzz
