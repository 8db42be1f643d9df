#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace veltra;

namespace
{
const juce::String defaultText = "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi";
const VeltraProcessor::ChainOrder defaultOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
const VeltraProcessor::ChainOrder reversed { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
} // namespace

TEST (ChainOrder, PackingAndPositions)
{
    VeltraProcessor p;
    EXPECT_EQ (p.chainOrder.load(), 0x8000009876543210ull);
    EXPECT_EQ (p.getChainOrder(), defaultOrder);
    EXPECT_EQ (p.getChainOrderString(), defaultText);
    EXPECT_EQ (p.getChainPosition (Reverb), 4);

    VeltraProcessor::ChainOrder noiseFirst { 9, 1, 2, 3, 4, 5, 6, 7, 8, 0 };
    p.setChainOrder (noiseFirst);
    EXPECT_EQ (p.chainOrder.load() & 15, 9u);
    EXPECT_EQ ((p.chainOrder.load() >> 36) & 15, 0u);
    EXPECT_EQ (p.getChainPosition (Saturate), 9);
    EXPECT_EQ (p.getChainPosition (42), 0);

    // A word that was never stored reads as the default order.
    p.chainOrder.store (0);
    EXPECT_EQ (p.getChainOrder(), defaultOrder);
}

TEST (ChainOrder, RejectedOrdersChangeNothing)
{
    VeltraProcessor p;
    p.setChainOrder (reversed);
    const auto before = p.chainOrder.load();

    const VeltraProcessor::ChainOrder bad[] = { { 10, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
                                                { -1, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
                                                { 0, 0, 2, 3, 4, 5, 6, 7, 8, 9 } };
    for (const auto& order : bad)
    {
        p.setChainOrder (order);
        EXPECT_EQ (p.chainOrder.load(), before);
    }
}

TEST (ChainOrder, TextForms)
{
    struct Case { juce::String text; bool accepted; VeltraProcessor::ChainOrder expected; };
    const Case cases[] = {
        { defaultText, true, defaultOrder },
        { "noi, foc,mot ,flt,nov,rev,dly,wrp,orb,  sat ", true, reversed },
        { "Sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi", false, {} },
        { "sat,orb,wrp,dly,rev,nov,flt,mot,foc", false, {} },
        { defaultText + ",sat", false, {} },
        { defaultText + ",", false, {} },
        { "", false, {} },
        { "sat,sat,wrp,dly,rev,nov,flt,mot,foc,noi", false, {} },
        { "sat,orb,wrp,dly,rev,nov,flt,mot,foc,xyz", false, {} },
        { ",,,,,,,,,", false, {} },
    };

    for (const auto& c : cases)
    {
        VeltraProcessor p;
        const VeltraProcessor::ChainOrder start { 3, 1, 2, 0, 4, 5, 6, 7, 8, 9 };
        p.setChainOrder (start);
        p.setChainOrderFromString (c.text);
        EXPECT_EQ (p.getChainOrder(), c.accepted ? c.expected : start) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ (p.getChainOrderString(), c.expected == defaultOrder ? defaultText
                                                                           : "noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat");
        }
    }
}
