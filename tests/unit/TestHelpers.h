#pragma once

#include "processor/VeltraProcessor.h"

#include <cmath>
#include <vector>

namespace veltra::test
{
// Sets a parameter from a real-unit value, as the host would, without an undo step.
inline void setRaw (VeltraProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float raw (VeltraProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline void setAllModules (VeltraProcessor& p, bool on)
{
    for (int i = 0; i < numModules; ++i)
        setRaw (p, moduleOnParamId (i), on ? 1.0f : 0.0f);
}

// A processor with every module off, the master section neutral and the ramps settled.
inline void makeNeutral (VeltraProcessor& p, double rate = 48000.0, int block = 512)
{
    setAllModules (p, false);
    for (const char* id : { "m_route", "m_color", "m_space", "m_low", "m_high", "m_vol", "m_bypass" })
        setRaw (p, id, 0.0f);
    setRaw (p, "m_width", 1.0f);
    p.prepareToPlay (rate, block);
}

inline void fillSine (juce::AudioBuffer<float>& b, double freq, double rate, float amp = 0.5f, int startSample = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (startSample + i) / rate));
}

inline void process (VeltraProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// A play head whose answers the test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;

    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Test stand-in for a module slot: multiplies by a gain, can emit one NaN, counts calls.
struct ProbeModule : dsp::Module
{
    float gain = 2.0f;
    int nanAt = -1;     // sample index in the next process call that becomes NaN (right channel)
    int resets = 0;
    int processCalls = 0;
    dsp::BlockContext lastCtx;
    std::vector<double> ppqSeen;

    void prepare (double, int) override { reset(); }
    void reset() override { ++resets; }
    void process (float* l, float* r, const dsp::BlockContext& ctx) override
    {
        ++processCalls;
        lastCtx = ctx;
        ppqSeen.push_back (ctx.ppqPosition);
        for (int i = 0; i < ctx.numSamples; ++i)
        {
            l[i] *= gain;
            r[i] *= gain;
        }
        if (nanAt >= 0 && nanAt < ctx.numSamples)
        {
            r[nanAt] = std::numeric_limits<float>::quiet_NaN();
            nanAt = -1;
        }
        updateLevel (l, r, ctx.numSamples);
    }
};

// Installs a probe in a slot and switches that module on (ramps settled by a fresh prepare).
inline ProbeModule& installProbe (VeltraProcessor& p, int slot, float gain = 2.0f)
{
    auto probe = std::make_unique<ProbeModule>();
    probe->gain = gain;
    auto& ref = *probe;
    p.modules[(size_t) slot] = std::move (probe);
    setRaw (p, moduleOnParamId (slot), 1.0f);
    p.resetDsp();
    return ref;
}
} // namespace veltra::test
