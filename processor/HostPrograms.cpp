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
    // The next block reports every value to the host once, as after a restored state: the program's changes
    // made off the wrapper's message thread are only queued for that block, and a host that keeps its own
    // copy of the values takes them from there.
    announceRequested.exchange (true);
}

const juce::String VeltraProcessor::getProgramName (int index)
{
    if (index < 0 || index >= (int) presets.factoryPresets.size())
        return {};
    return presets.factoryPresets[(size_t) index].name;
}
