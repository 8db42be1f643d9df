#include "HostedPlugin.h"

using namespace veltra::host;
using Set = juce::AudioChannelSet;

namespace
{
struct LayoutCase
{
    const char* label;
    Set input, output;
    bool accepted;
};

juce::AudioProcessor::BusesLayout layoutOf (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.input);
    layout.outputBuses.add (c.output);
    return layout;
}
} // namespace

TEST (HostBusLayouts, AcceptsMonoAndStereoAndMonoToStereoOnly)
{
    const LayoutCase cases[] = {
        { "mono/mono", Set::mono(), Set::mono(), true },
        { "stereo/stereo", Set::stereo(), Set::stereo(), true },
        { "mono/stereo", Set::mono(), Set::stereo(), true },
        { "stereo/mono", Set::stereo(), Set::mono(), false },
        { "stereo/LCR", Set::stereo(), Set::createLCR(), false },
        { "stereo/quad", Set::stereo(), Set::quadraphonic(), false },
        { "LCR/LCR", Set::createLCR(), Set::createLCR(), false },
        { "mono/5.1", Set::mono(), Set::create5point1(), false },
    };

    // Asked before activation, so the hosted plug-in itself decides.
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c)), c.accepted) << c.label;

    // A refused layout leaves the plug-in on stereo; an accepted one is applied.
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (cases[3])));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (cases[2])));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}
