#include "InputChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace veltra
{
namespace
{
// States and preset files nest two levels deep; this leaves room for later versions and stays far below what
// the reader's recursion could do to any thread's stack.
constexpr int maxNestingDepth = 64;

bool startsWith (const char* p, const char* prefix)
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

bool isNameChar (char c)
{
    const auto u = (unsigned char) c;
    return std::isalnum (u) != 0 || c == '_' || c == '-' || c == ':' || c == '.' || u >= 0x80;
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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

// From '&', past one of the five named entities or one character reference, read as the reader reads them;
// false for anything else.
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
    int digits = 0;
    while (hex ? std::isxdigit ((unsigned char) *p) != 0 : std::isdigit ((unsigned char) *p) != 0)
    {
        if (++digits > (hex ? 8 : 12))
            return false;
        ++p;
    }
    if (digits == 0 || *p != ';')
        return false;
    ++p;
    return true;
}

// From '<', past one start tag with its quoted attributes; false when it is anything but that.
bool skipStartTag (const char*& p, bool& selfClosing)
{
    ++p;
    if (! isNameChar (*p))
        return false;
    while (isNameChar (*p))
        ++p;

    for (;;)
    {
        while (isSpace (*p))
            ++p;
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

        if (! isNameChar (*p))
            return false;
        while (isNameChar (*p))
            ++p;
        while (isSpace (*p))
            ++p;
        if (*p++ != '=')
            return false;
        while (isSpace (*p))
            ++p;
        const char quote = *p++;
        if (quote != '"' && quote != '\'')
            return false;
        while (*p != quote)
        {
            if (*p == 0)
                return false;
            if (*p == '&')
            {
                if (! skipEntity (p))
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
} // namespace

bool isParsableXmlText (const juce::String& text)
{
    int depth = 0;
    for (const char* p = text.toRawUTF8(); *p != 0;)
    {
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
            p += 9;
            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (p[1] == '?')
        {
            p += 2;
            if (! skipPast (p, "?>"))
                return false;
        }
        else if (p[1] == '!')
        {
            return false;   // a document type: its entities could expand into markup
        }
        else if (p[1] == '/')
        {
            // The reader takes everything up to the next '>' as the closing tag.
            if (! skipPast (p, ">"))
                return false;
            depth = std::max (0, depth - 1);
        }
        else
        {
            bool selfClosing = false;
            if (! skipStartTag (p, selfClosing))
                return false;
            if (! selfClosing && ++depth > maxNestingDepth)
                return false;
        }
    }
    return true;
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
