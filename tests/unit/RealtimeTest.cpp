#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations made on the thread that arms the counter.
namespace
{
thread_local bool countingArmed = false;
std::atomic<int> allocationCount { 0 };

void* countedAlloc (std::size_t size)
{
    if (countingArmed)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAlloc (size); }
void* operator new[] (std::size_t size) { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingArmed)
        ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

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

            allocationCount = 0;
            countingArmed = true;
            p.processBlock (b, midi);
            countingArmed = false;
            EXPECT_EQ (allocationCount.load(), 0) << c.rate << " block " << block;
        }
        EXPECT_TRUE (allFinite (b));
    }
}
