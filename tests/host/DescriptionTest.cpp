#include "HostedPlugin.h"

using namespace veltra::host;

TEST (HostDescription, BundleHoldsOneEffectWithTheProductsIdentity)
{
    ASSERT_TRUE (bundleFile().isDirectory()) << bundleFile().getFullPathName();
    const auto* desc = description();
    ASSERT_NE (desc, nullptr) << "no single plug-in class found in the bundle";

    EXPECT_EQ (desc->pluginFormatName, "VST3");
    EXPECT_EQ (desc->name, "VELTRA NIMBO");
    EXPECT_EQ (desc->manufacturerName, "VORIX");
    EXPECT_EQ (desc->version, "1.0.0");
    EXPECT_TRUE (desc->category.contains ("Fx")) << desc->category;
    EXPECT_TRUE (desc->category.contains ("Reverb")) << desc->category;
    EXPECT_FALSE (desc->isInstrument);
    EXPECT_EQ (desc->numInputChannels, 2);
    EXPECT_EQ (desc->numOutputChannels, 2);
}

TEST (HostDescription, InstanceTakesNoMidiAndReportsItsTail)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "VELTRA NIMBO");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 10.0, 1.0e-3);
    plugin->releaseResources();
}
