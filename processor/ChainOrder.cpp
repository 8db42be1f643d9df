#include "VeltraProcessor.h"

#include <cstring>

using namespace veltra;

namespace
{
constexpr uint64_t storedBit = uint64_t (1) << 63;
}

VeltraProcessor::ChainOrder VeltraProcessor::getChainOrder() const
{
    return orderFromWord (chainOrder.load());
}

void VeltraProcessor::setChainOrder (const ChainOrder& order)
{
    bool seen[numModules] = {};
    uint64_t w = storedBit;
    for (int p = 0; p < numModules; ++p)
    {
        const int m = order[(size_t) p];
        if (m < 0 || m >= numModules || seen[m])
            return;
        seen[m] = true;
        w |= (uint64_t) (m & 15) << (4 * p);
    }
    chainOrder.exchange (w);
}

juce::String VeltraProcessor::getChainOrderString() const
{
    juce::StringArray names;
    for (int m : getChainOrder())
        names.add (modulePrefixes[juce::jlimit (0, numModules - 1, m)]);
    return names.joinIntoString (",");
}

namespace
{
bool isWhiteSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The module whose prefix the bytes from start to end are, white space around them aside; -1 for none.
int moduleOfToken (const char* start, const char* end)
{
    while (start < end && isWhiteSpace (*start))
        ++start;
    while (end > start && isWhiteSpace (end[-1]))
        --end;
    const auto length = (size_t) (end - start);
    for (int m = 0; m < numModules; ++m)
        if (std::strlen (modulePrefixes[m]) == length && std::memcmp (modulePrefixes[m], start, length) == 0)
            return m;
    return -1;
}
} // namespace

void VeltraProcessor::setChainOrderFromString (const juce::String& text)
{
    // Split on the bytes themselves: the text comes from states and files, and whatever bytes it holds, none
    // goes through a decoder. A token with anything but a prefix and white space matches no module.
    const char* p = text.toRawUTF8();
    if (*p == 0)
        return;

    ChainOrder order {};
    int count = 0;
    for (;;)
    {
        const char* start = p;
        while (*p != 0 && *p != ',')
            ++p;
        if (count == numModules)
            return;   // more than ten tokens
        order[(size_t) count++] = moduleOfToken (start, p);
        if (*p == 0)
            break;
        ++p;
    }
    if (count == numModules)
        setChainOrder (order);
}

int VeltraProcessor::getChainPosition (int moduleIndex) const
{
    const auto order = getChainOrder();
    for (int p = 0; p < numModules; ++p)
        if (order[(size_t) p] == moduleIndex)
            return p;
    return 0;
}
