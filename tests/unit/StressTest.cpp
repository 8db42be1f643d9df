#include "AllocationCounter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace veltra;
using namespace veltra::test;

namespace
{
float peakOf (const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        peak = std::max (peak, b.getMagnitude (c, 0, b.getNumSamples()));
    return peak;
}

// A loud voice-like test tone: a buzz with a vibrato, rich in harmonics.
void fillBuzz (juce::AudioBuffer<float>& b, double rate, int64_t& t)
{
    for (int i = 0; i < b.getNumSamples(); ++i, ++t)
    {
        const double s = (double) t / rate;
        const double phase = std::fmod (s * 180.0 * (1.0 + 0.01 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.0 * s)), 1.0);
        const float v = (float) (0.8 * (2.0 * phase - 1.0));
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample (c, i, v);
    }
}
} // namespace

TEST (Stress, EveryPresetAtEveryRateAndBlockSize)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blocks[] = { 1, 7, 32, 511, 512, 1024, 4096 };

    VeltraProcessor p;
    for (int preset = 0; preset < p.getNumPrograms(); ++preset)
    {
        p.setCurrentProgram (preset);
        for (const double rate : rates)
            for (const int block : blocks)
                for (const int channels : { 2, 1 })
                {
                    p.prepareToPlay (rate, block);
                    // About 60 ms per case, at least a few blocks.
                    const int total = std::max (3 * block, (int) (rate * 0.06));
                    juce::AudioBuffer<float> b (channels, block);
                    int64_t t = 0;
                    for (int done = 0; done < total; done += block)
                    {
                        fillBuzz (b, rate, t);
                        process (p, b);
                        ASSERT_TRUE (allFinite (b)) << preset << " " << rate << " " << block << " " << channels;
                        ASSERT_LT (peakOf (b), 1.0f) << preset << " " << rate << " " << block << " " << channels;
                    }
                }
    }
}

TEST (Stress, PresetsWithoutNoiseFallSilentAfterTheirTails)
{
    VeltraProcessor names;
    for (int preset = 0; preset < names.getNumPrograms(); ++preset)
    {
        VeltraProcessor p;
        p.setCurrentProgram (preset);
        if (raw (p, "noi_on") > 0.5f)
            continue;
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> b (2, 512);
        int64_t t = 0;
        for (int i = 0; i < 94; ++i)   // about a second of signal
        {
            fillBuzz (b, 48000.0, t);
            process (p, b);
        }
        float lastPeak = 1.0f;
        for (int i = 0; i < 94 * 20 && lastPeak > 1.0e-4f; ++i)
        {
            b.clear();
            process (p, b);
            lastPeak = peakOf (b);
            ASSERT_TRUE (allFinite (b));
        }
        EXPECT_LE (lastPeak, 1.0e-4f) << names.getProgramName (preset) << " still sounds after 20 s of silence";
    }
}

namespace
{
// One random host or user action between blocks.
void randomAction (VeltraProcessor& p, std::mt19937& rng)
{
    const auto& specs = getParamSpecs();
    std::uniform_int_distribution<int> pick (0, 99);
    const int what = pick (rng);

    if (what < 60)
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto& s = specs[(size_t) std::uniform_int_distribution<int> (0, (int) specs.size() - 1) (rng)];
            const int mode = pick (rng) % 3;
            const float v = mode == 0 ? s.minValue : mode == 1 ? s.maxValue
                                                    : std::uniform_real_distribution<float> (s.minValue, s.maxValue) (rng);
            setRaw (p, s.id, v);
        }
    }
    else if (what < 68)
    {
        VeltraProcessor::ChainOrder order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        std::shuffle (order.begin(), order.end(), rng);
        p.setChainOrder (order);
    }
    else if (what < 74) setRaw (p, "m_route", (float) (pick (rng) % 2));
    else if (what < 80) p.soloIndex = pick (rng) % 11 - 1;
    else if (what < 86) setRaw (p, "m_bypass", (float) (pick (rng) % 2));
    else if (what < 89) p.resetRequested = true;
    else if (what < 94) p.setCurrentProgram (pick (rng) % p.getNumPrograms());
    else if (what < 97) p.switchAbSlot (pick (rng) % 2);
    else
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        p.setStateInformation (state.getData(), (int) state.getSize());
    }
}
} // namespace

TEST (Stress, AutomationFuzzStaysFiniteBoundedAndAllocationFree)
{
    VeltraProcessor p;
    std::mt19937 rng (20261216);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> b (2, 4096);
    juce::MidiBuffer midi;
    int64_t t = 0;

    for (int block = 0; block < 10000; ++block)
    {
        if (block % 2000 == 1999)
            p.prepareToPlay (block % 4000 == 1999 ? 96000.0 : 44100.0, 64 << (block % 5));
        randomAction (p, rng);

        const int n =
            std::uniform_int_distribution<int> (0, 9) (rng) == 0 ? std::uniform_int_distribution<int> (513, 4096) (rng)
                                                                 : std::uniform_int_distribution<int> (1, 512) (rng);
        b.setSize (2, n, false, false, true);
        fillBuzz (b, 48000.0, t);

        CountAllocations allocations;
        p.processBlock (b, midi);
        ASSERT_EQ (allocations.count(), 0) << "block " << block;
        ASSERT_TRUE (allFinite (b)) << "block " << block;
        ASSERT_LT (peakOf (b), 1.0f) << "block " << block;
    }
}

TEST (Stress, MessageThreadWorkWhileAudioRuns)
{
    VeltraProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::atomic<bool> done { false };

    std::thread messageThread ([&]
    {
        std::mt19937 rng (7);
        juce::MemoryBlock state;
        for (int i = 0; i < 300 && ! done; ++i)
        {
            switch (i % 4)
            {
                case 0: p.getStateInformation (state); break;
                case 1: p.setStateInformation (state.getData(), (int) state.getSize()); break;
                case 2:
                {
                    VeltraProcessor::ChainOrder order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
                    std::shuffle (order.begin(), order.end(), rng);
                    p.setChainOrder (order);
                    break;
                }
                default: p.setCurrentProgram ((int) (rng() % 10)); break;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    int64_t t = 0;
    bool ok = true;
    for (int block = 0; block < 1500 && ok; ++block)
    {
        fillBuzz (b, 48000.0, t);
        p.processBlock (b, midi);
        ok = allFinite (b) && peakOf (b) < 1.0f;
    }
    done = true;
    messageThread.join();
    EXPECT_TRUE (ok);
}
