// A host that sends parameter values that are not numbers, through JUCE's VST3 hosting: the values reach
// the plug-in as the host's parameter changes with the next block, and its controller. Two instances get
// the same calls, one of them the NaNs besides; they must sound alike, audibly, also after each way back.
#include "HostedPlugin.h"

#include <functional>
#include <limits>

using namespace veltra;
using namespace veltra::host;

namespace
{
struct HostedTwins
{
    std::unique_ptr<juce::AudioPluginInstance> hit = createInstance(), clean = createInstance();
    int played = 0;

    bool valid() const { return hit != nullptr && clean != nullptr; }

    void both (const std::function<void (juce::AudioPluginInstance&)>& call)
    {
        call (*hit);
        call (*clean);
    }

    // One block of a tone through both: the same samples, finite. Returns the block's RMS.
    float expectSameBlock (const juce::String& what)
    {
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const float s = 0.3f * std::sin (0.03f * (float) (played + i));
                a.setSample (c, i, s);
                b.setSample (c, i, s);
            }
        played += 512;
        juce::MidiBuffer midi;
        hit->processBlock (a, midi);
        clean->processBlock (b, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                if (! std::isfinite (a.getSample (c, i)) || a.getSample (c, i) != b.getSample (c, i))
                {
                    ADD_FAILURE() << what << ": channel " << c << " sample " << i << " is " << a.getSample (c, i)
                                  << ", without the NaNs " << b.getSample (c, i);
                    return 0.0f;
                }
        return a.getRMSLevel (0, 0, 512);
    }
};

// Every module on and every master stage running.
void everythingOn (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 512);
    for (const auto& spec : getParamSpecs())
        if (juce::String (spec.id).endsWith ("_on"))
            setReal (plugin, spec.id, 1.0f);
    for (const auto& [id, value] : { std::pair<const char*, float> { "m_color", 0.5f }, { "m_space", 0.5f },
                                     { "m_width", 1.5f }, { "m_low", 0.3f }, { "m_high", 0.3f }, { "m_vol", -6.0f } })
        setReal (plugin, id, value);
}
} // namespace

TEST (HostParameters, ValuesThatAreNoNumbersNeverSilenceThePlugIn)
{
    struct Way
    {
        const char* name;
        std::function<void (juce::AudioPluginInstance&, const juce::MemoryBlock& goodState)> take;
    };
    const Way ways[] = {
        { "the defaults sent", [] (juce::AudioPluginInstance& p, const juce::MemoryBlock&)
          {
              for (const auto& spec : getParamSpecs())
                  tableParam (p, spec.id)->setValueNotifyingHost (normalisedDefault (spec));
          } },
        { "a good state", [] (juce::AudioPluginInstance& p, const juce::MemoryBlock& state)
          { p.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "a new prepare", [] (juce::AudioPluginInstance& p, const juce::MemoryBlock&) { p.prepareToPlay (44100.0, 512); } },
        { "a program", [] (juce::AudioPluginInstance& p, const juce::MemoryBlock&) { p.setCurrentProgram (3); } },
    };
    for (const auto& way : ways)
    {
        HostedTwins twins;
        ASSERT_TRUE (twins.valid());
        twins.both (everythingOn);
        EXPECT_GT (twins.expectSameBlock (juce::String (way.name) + ", first"), 1.0e-3f);
        juce::MemoryBlock goodState;
        twins.clean->getStateInformation (goodState);

        // A choice or a whole number makes its first step of a NaN, which the other instance takes too.
        for (const auto& spec : getParamSpecs())
        {
            tableParam (*twins.hit, spec.id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
            if (spec.kind == Choice || spec.kind == Int)
                tableParam (*twins.clean, spec.id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        }
        for (int block = 0; block < 4; ++block)
            EXPECT_GT (twins.expectSameBlock (juce::String (way.name) + ", before"), 1.0e-3f);

        twins.both ([&] (juce::AudioPluginInstance& p) { way.take (p, goodState); });
        float loudest = 0.0f;
        for (int block = 0; block < 20; ++block)
            loudest = std::max (loudest, twins.expectSameBlock (way.name));
        EXPECT_GT (loudest, 1.0e-3f) << way.name;
    }
}
