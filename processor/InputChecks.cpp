#include "InputChecks.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace veltra
{
namespace
{
// States and preset files nest two levels deep; this leaves room for later versions and stays far below what
// the reader's recursion could do to any thread's stack.
constexpr int maxNestingDepth = 64;

// The reader builds an attribute's value in a string that grows by just what each piece adds, so every
// reference costs a copy of the value so far. A preset name, our longest value, has at most 255.
constexpr int maxReferencesInAValue = 1024;

// The different names met so far of one kind (element or attribute), as views into the text: nothing of an
// input reaches JUCE's string pool before the whole text has passed.
class DistinctNames
{
public:
    // False when the name is new and there are already maxDistinctNames.
    bool take (const char* start, const char* end)
    {
        const std::string_view name (start, (size_t) (end - start));
        for (int i = 0; i < count; ++i)
            if (names[(size_t) i] == name)
                return true;
        if (count == maxDistinctNames)
            return false;
        names[(size_t) count++] = name;
        return true;
    }

private:
    std::array<std::string_view, maxDistinctNames> names;
    int count = 0;
};

struct NamesInUse
{
    DistinctNames elements, attributes;
};

bool startsWith (const char* p, const char* prefix)
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

// The characters the reader takes into a tag or attribute name, ASCII only: beyond ASCII what it takes
// depends on the C library's locale.
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
           || c == '.';
}

// The white space allowed where markup has it; the reader skips more (whatever the locale calls white space),
// so anything else there is refused.
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void skipSpace (const char*& p)
{
    while (isSpace (*p))
        ++p;
}

// Moves p past the next occurrence of end; false when there is none.
bool skipPast (const char*& p, const char* end)
{
    const char* found = std::strstr (p, end);
    if (found == nullptr)
        return false;
    p = found + std::strlen (end);
    return true;
}

// From '&', past one of the five named entities or one reference to a Unicode character, read as the reader
// reads them; false for anything else, a reference to 0 or to a surrogate included.
bool skipEntity (const char*& p)
{
    ++p;
    for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (juce::CharPointer_UTF8 (p).compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0)
        {
            p += std::strlen (name);
            return true;
        }

    if (*p++ != '#')
        return false;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    // The reader stops with an error after 8 hexadecimal or 12 decimal digits.
    const int maxDigits = hex ? 8 : 12;
    juce::uint64 code = 0;
    int digits = 0;
    for (;; ++p, ++digits)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                              : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
        if (digit < 0)
            break;
        if (digits == maxDigits)
            return false;
        code = code * (hex ? 16 : 10) + (juce::uint64) digit;
    }
    if (digits == 0 || *p != ';')
        return false;
    ++p;
    return code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Past a name of one or more name characters, taken into the names in use; false when there is none there or
// when it is one name too many.
bool skipName (const char*& p, DistinctNames& names)
{
    const char* const start = p;
    while (isNameChar (*p))
        ++p;
    return p != start && names.take (start, p);
}

// From '<', past one start tag with its quoted attributes; false when it is anything but that.
bool skipStartTag (const char*& p, bool& selfClosing, NamesInUse& names)
{
    ++p;
    if (! skipName (p, names.elements))
        return false;

    for (;;)
    {
        skipSpace (p);
        if (p[0] == '/' && p[1] == '>')
        {
            p += 2;
            selfClosing = true;
            return true;
        }
        if (*p == '>')
        {
            ++p;
            selfClosing = false;
            return true;
        }

        if (! skipName (p, names.attributes))
            return false;
        skipSpace (p);
        if (*p++ != '=')
            return false;
        skipSpace (p);
        const char quote = *p++;
        if (quote != '"' && quote != '\'')
            return false;
        for (int references = 0; *p != quote;)
        {
            if (*p == 0)
                return false;
            if (*p == '&')
            {
                if (++references > maxReferencesInAValue || ! skipEntity (p))
                    return false;
            }
            else
            {
                ++p;
            }
        }
        ++p;
    }
}

// Before the root element: the XML declaration, only at the very start, then white space and comments. The
// reader skips any processing instruction here, but nothing we write has another one.
bool skipProlog (const char*& p)
{
    skipSpace (p);
    if (startsWith (p, "<?xml") && (isSpace (p[5]) || startsWith (p + 5, "?>")))
    {
        p += 5;
        if (! skipPast (p, "?>"))
            return false;
    }
    for (;;)
    {
        skipSpace (p);
        if (! startsWith (p, "<!--"))
            return true;
        p += 4;
        if (! skipPast (p, "-->"))
            return false;
    }
}

// From the '<' of the root element, past its end. The reader takes everything up to the next '>' after "</"
// as the closing tag of the element it is in, whatever the name, and reads nothing after the root's.
bool skipRootElement (const char*& p)
{
    NamesInUse names;
    bool selfClosing = false;
    if (! skipStartTag (p, selfClosing, names))
        return false;
    int elements = 1;
    for (int depth = selfClosing ? 0 : 1; depth > 0;)
    {
        if (*p == 0)
            return false;
        if (*p == '&')
        {
            if (! skipEntity (p))
                return false;
        }
        else if (*p != '<')
        {
            ++p;
        }
        else if (startsWith (p, "<!--"))
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            if (++elements > maxElements)
                return false;
            p += 9;
            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (p[1] == '/')
        {
            if (! skipPast (p, ">"))
                return false;
            --depth;
        }
        else
        {
            // Only a start tag is left: a processing instruction here can make the reader loop for ever, and
            // a document type or any other "<!" is nothing it reads correctly.
            if (++elements > maxElements || ! skipStartTag (p, selfClosing, names))
                return false;
            if (! selfClosing && ++depth > maxNestingDepth)
                return false;
        }
    }
    return true;
}
} // namespace

bool isParsableXmlText (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    if (! isStrictUtf8 (p, std::strlen (p)))
        return false;
    return skipProlog (p) && *p == '<' && skipRootElement (p);
}

double readNumber (const juce::String& text)
{
    const char* const start = text.toRawUTF8();
    const char* p = start;
    // JUCE skips what the C library calls white space, which beyond ASCII depends on the locale: here any
    // byte beyond ASCII is skipped too, so that no exponent JUCE could read is missed. Cutting one it does not
    // read changes nothing.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r') || (unsigned char) *p >= 0x80)
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    bool digits = false, point = false;
    for (;; ++p)
    {
        if (*p >= '0' && *p <= '9')
            digits = true;
        else if (*p == '.' && ! point)
            point = true;
        else
            break;
    }
    if (! digits || (*p != 'e' && *p != 'E'))
        return text.getDoubleValue();
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (*p == '0')
        ++p;
    const char* const significant = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p - significant <= 9)
        return text.getDoubleValue();
    const auto cut = std::string (start, significant) + "999999999" + p;
    return juce::String::fromUTF8 (cut.data(), (int) cut.size()).getDoubleValue();
}

bool toLegalValue (const juce::RangedAudioParameter& param, double stored, float& legal)
{
    if (! std::isfinite (stored))
        return false;
    const auto& range = param.getNormalisableRange();
    // Clamped while still a double: a huge finite number would turn into an infinite float.
    const double clamped = juce::jlimit ((double) range.start, (double) range.end, stored);
    legal = range.snapToLegalValue ((float) clamped);
    return std::isfinite (legal);
}

float defaultRealValue (const juce::RangedAudioParameter& param)
{
    const auto& range = param.getNormalisableRange();
    return range.snapToLegalValue (param.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param.getDefaultValue())));
}

} // namespace veltra
