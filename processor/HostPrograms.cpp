#include "VeltraProcessor.h"

// The host's programs are the factory presets.
int VeltraProcessor::getNumPrograms()
{
    return (int) presets.factoryPresets.size();
}

void VeltraProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    presets.loadFactoryPreset (index);
    hostProgram = index;
}

const juce::String VeltraProcessor::getProgramName (int index)
{
    if (index < 0 || index >= (int) presets.factoryPresets.size())
        return {};
    return presets.factoryPresets[(size_t) index].name;
}
