#include "VeltraProcessor.h"

int VeltraProcessor::getNumPrograms()
{
    return (int) presets.factoryPresets.size();
}

void VeltraProcessor::setCurrentProgram (int index)
{
    presets.loadFactoryPreset (index);
}

const juce::String VeltraProcessor::getProgramName (int index)
{
    if (index < 0 || index >= (int) presets.factoryPresets.size())
        return {};
    return presets.factoryPresets[(size_t) index].name;
}
