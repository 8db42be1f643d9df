// Where the processor and its editor are made. The processor's layer never includes the editor; this file,
// which knows both, gives JUCE's wrappers their processor and the processor its editor.
#include "VeltraEditor.h"

juce::AudioProcessorEditor* VeltraProcessor::createEditor()
{
    return new VeltraEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltraProcessor();
}
