#include "VeltraProcessor.h"

void VeltraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty ("preset", presets.currentPresetName, nullptr);
    state.setProperty ("version", "1.0.0", nullptr);
    state.setProperty ("order", getChainOrderString(), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeltraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("VELTRA"))
        return;
    const auto state = juce::ValueTree::fromXml (*xml);
    apvts.replaceState (state);
    presets.currentPresetName = state.getProperty ("preset", presets.currentPresetName).toString();
    setChainOrderFromString (state.getProperty ("order").toString());
}

void VeltraProcessor::switchAbSlot (int) {}
