#include "VeltraProcessor.h"

using namespace veltra;

namespace
{
constexpr uint64_t storedBit = uint64_t (1) << 63;
}

VeltraProcessor::ChainOrder VeltraProcessor::getChainOrder() const
{
    const uint64_t w = chainOrder.load();
    ChainOrder order {};
    order[0] = (int) (w & 15);
    for (int p = 1; p < numModules; ++p)
        order[(size_t) p] = w != 0 ? (int) ((w >> (4 * p)) & 15) : p;
    return order;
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

void VeltraProcessor::setChainOrderFromString (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");
    if (tokens.size() != numModules)
        return;

    ChainOrder order {};
    for (int p = 0; p < numModules; ++p)
    {
        const auto token = tokens[p].trim();
        order[(size_t) p] = -1;
        for (int m = 0; m < numModules; ++m)
            if (token == modulePrefixes[m])
            {
                order[(size_t) p] = m;
                break;
            }
    }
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
