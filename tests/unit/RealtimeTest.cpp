#include "TestHelpers.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

using namespace veltra;
using namespace veltra::test;

TEST (Realtime, ProcessBlockAllocatesNothingWithEverythingOn)
{
    VeltraProcessor p;
    setAllModules (p, true);
    setRaw (p, "m_color", 0.5f);
    setRaw (p, "m_space", 0.5f);
    setRaw (p, "m_width", 1.5f);
    setRaw (p, "m_low", 0.3f);
    setRaw (p, "m_high", 0.3f);
    setRaw (p, "m_vol", -3.0f);
    setRaw (p, "sat_hq", 1.0f);

    struct Case { double rate; int block; int bufferSize; float route; };
    const Case cases[] = { { 48000.0, 512, 512, 0.0f }, { 44100.0, 256, 1000, 1.0f }, { 96000.0, 1024, 333, 0.0f } };
    for (const auto& c : cases)
    {
        setRaw (p, "m_route", c.route);
        p.prepareToPlay (c.rate, c.block);
        juce::AudioBuffer<float> b (2, c.bufferSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 20; ++block)
        {
            fillSine (b, 220.0, c.rate, 0.5f, block * c.bufferSize);
            if (block == 10)
                p.resetRequested = true;
            if (block == 12)
                p.setChainOrder ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
            if (block == 14)
                b.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
            if (block == 16)
                b.setSample (1, 5, std::numeric_limits<float>::infinity());
            // Values a host should never send, which the road leaves aside.
            if (block == 17 || block == 18)
                for (auto* param : p.getParameters())
                    param->setValueNotifyingHost (block == 17 ? std::numeric_limits<float>::quiet_NaN()
                                                              : param->getDefaultValue());

            CountAllocations allocations;
            p.processBlock (b, midi);
            EXPECT_EQ (allocations.count(), 0) << c.rate << " block " << block;
        }
        EXPECT_TRUE (allFinite (b));
    }
}
