#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace veltra
{
struct PresetValue
{
    juce::String id;
    float value = 0.0f;   // real units: index for a choice, 0 or 1 for a switch
};

struct FactoryPreset
{
    juce::String name;
    std::vector<PresetValue> values;   // in the order they are applied
};

// The processor's preset store: factory list, excluded IDs, current name, file hooks.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryPreset> factory);

    juce::StringArray excludedIds;
    std::function<void (juce::XmlElement&)> writeExtra;
    std::function<void (const juce::XmlElement&)> readExtra;

    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::vector<FactoryPreset> factoryPresets;
    juce::String currentPresetName { "Default" };

    bool isExcluded (const juce::String& id) const;
    // Sets one parameter from a real-unit value (clamped and snapped by the parameter), as a host gesture.
    void applyParamValue (const juce::String& id, float value);
    void loadFactoryPreset (int index);
};

} // namespace veltra
