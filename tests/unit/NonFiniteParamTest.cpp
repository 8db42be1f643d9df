// A host may send a parameter value that is not a number (NaN or an infinity). JUCE's parameters bring an
// infinity onto an end of the range and a NaN for a choice or a whole number onto its first step, values
// like any other; every other NaN they keep as it comes. Two processors get the same calls, one of them
// those NaNs besides: the audio road never takes one, so both sound exactly alike, and every way back (the
// defaults sent, a good state, a new prepare, a program) keeps them alike and audible.
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace veltra;
using namespace veltra::test;

namespace
{
const float notFinite[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };

// The host's call, as JUCE's VST3 client passes it on: `hit` takes the value, `clean` too when the parameter
// made a value of it. True when the parameter kept it as it came.
bool sendTo (VeltraProcessor& hit, VeltraProcessor& clean, int index, float value)
{
    hit.getParameters()[index]->setValueNotifyingHost (value);
    if (! std::isfinite (hit.getParam (getParamSpecs()[(size_t) index].id)))
        return true;
    clean.getParameters()[index]->setValueNotifyingHost (value);
    return false;
}

// Every module on and every master stage running, so that every value the road takes is used.
void everythingOn (VeltraProcessor& p)
{
    setAllModules (p, true);
    for (const auto& [id, value] : { std::pair<const char*, float> { "m_color", 0.5f }, { "m_space", 0.5f },
                                     { "m_width", 1.5f }, { "m_low", 0.3f }, { "m_high", 0.3f }, { "m_vol", -6.0f } })
        setRaw (p, id, value);
    p.prepareToPlay (48000.0, 512);
}

struct Twins
{
    VeltraProcessor hit, clean;   // `hit` takes the values that are not numbers too
    int played = 0;

    Twins() { both (everythingOn); }

    void both (const std::function<void (VeltraProcessor&)>& call)
    {
        call (hit);
        call (clean);
    }

    // One block of a tone through both: the same samples, finite. Returns the block's RMS.
    float expectSameBlock (const juce::String& what)
    {
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        fillSine (a, 220.0, 48000.0, 0.3f, played);
        fillSine (b, 220.0, 48000.0, 0.3f, played);
        played += 512;
        process (hit, a);
        process (clean, b);
        EXPECT_TRUE (allFinite (a)) << what;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                {
                    ADD_FAILURE() << what << ": channel " << c << " sample " << i << " is " << a.getSample (c, i)
                                  << ", without the value " << b.getSample (c, i);
                    return 0.0f;
                }
        return a.getRMSLevel (0, 0, 512);
    }
};
} // namespace

// Each parameter in turn, each kind of value: the host's call (as JUCE's VST3 client passes it on), a block,
// then the parameter back where it was.
TEST (NonFiniteParams, NoneReachesTheSound)
{
    Twins twins;
    auto& [hit, clean, played] = twins;
    EXPECT_GT (twins.expectSameBlock ("before"), 1.0e-3f);
    const auto& params = hit.getParameters();
    ASSERT_EQ (params.size(), (int) getParamSpecs().size());
    int kept = 0;
    for (int i = 0; i < params.size(); ++i)
    {
        const float good = params[i]->getValue();
        for (const float bad : notFinite)
        {
            kept += sendTo (hit, clean, i, bad) ? 1 : 0;
            twins.expectSameBlock (juce::String (getParamSpecs()[(size_t) i].id) + " = " + juce::String (bad));
            params[i]->setValueNotifyingHost (good);
            clean.getParameters()[i]->setValueNotifyingHost (good);
        }
    }
    EXPECT_GT (kept, 100);   // the NaNs of the switches and the continuous parameters
}

// Every parameter at once, then each way back a user or host takes.
TEST (NonFiniteParams, EveryWayBackSounds)
{
    struct Way
    {
        const char* name;
        std::function<void (VeltraProcessor&, const juce::MemoryBlock& goodState)> take;
        bool setsEveryValue;
    };
    const Way ways[] = {
        { "the defaults sent", [] (VeltraProcessor& p, const juce::MemoryBlock&)
          {
              for (auto* param : p.getParameters())
                  param->setValueNotifyingHost (param->getDefaultValue());
          }, true },
        { "a good state", [] (VeltraProcessor& p, const juce::MemoryBlock& state)
          { p.setStateInformation (state.getData(), (int) state.getSize()); }, true },
        { "a new prepare", [] (VeltraProcessor& p, const juce::MemoryBlock&) { p.prepareToPlay (44100.0, 256); }, false },
        { "a program", [] (VeltraProcessor& p, const juce::MemoryBlock&) { p.setCurrentProgram (3); }, false },   // all but the bypass
    };
    for (const auto& way : ways)
    {
        for (const float bad : notFinite)
        {
            Twins twins;
            const juce::String what = juce::String (way.name) + " after " + juce::String (bad);
            juce::MemoryBlock goodState;
            twins.clean.getStateInformation (goodState);
            // The road keeps the last value it took, so it takes the settings once first.
            twins.expectSameBlock (what + ", first");

            for (int i = 0; i < twins.hit.getParameters().size(); ++i)
                sendTo (twins.hit, twins.clean, i, bad);
            for (int block = 0; block < 4; ++block)
                EXPECT_GT (twins.expectSameBlock (what + ", before"), 1.0e-3f);

            twins.both ([&] (VeltraProcessor& p) { way.take (p, goodState); });
            float loudest = 0.0f;
            for (int block = 0; block < 20; ++block)
                loudest = std::max (loudest, twins.expectSameBlock (what));
            EXPECT_GT (loudest, 1.0e-3f) << what;
            if (way.setsEveryValue)
            {
                for (const auto& spec : getParamSpecs())
                    EXPECT_TRUE (std::isfinite (twins.hit.getParam (spec.id))) << what << " " << spec.id;
            }
        }
    }
}
