#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "UserFolders.h"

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

    // Resets every parameter but the excluded ones to its default, then applies the preset's values.
    void loadFactoryPreset (int index);
    bool isExcluded (const juce::String& id) const;

    // One host gesture that sets the parameter to a real-unit value brought onto its range.
    static void applyParamValue (juce::RangedAudioParameter& param, float value);

    // Applies a user preset file; false (and nothing changed) when it is not one.
    bool loadPresetFile (const juce::File& file);
    // Loads the preset delta places away in the list of factory presets then user files, wrapping.
    void stepPreset (int delta);
    // Index of the current preset in that list, or -1.
    int getCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const;

    // The processor's parameters in their order.
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const;

private:
    // A load is one undo step of its own, so that one undo returns to the settings just before it. Only on
    // the message thread, where the editor keeps its undo history; a host may pick a program from another.
    bool recordsUndo() const;
    void beginUndoStep();
    void endUndoStep();
};

// The user preset files in the presets folder, sorted by name ignoring case.
juce::Array<juce::File> getUserPresetFiles();

// The longest preset name, in characters, that is saved; a longer one is refused rather than cut short.
constexpr int maxPresetNameCharacters = 128;

// Writes the current settings as a user preset file named after the typed name; true when written.
bool savePresetFile (PresetManager& manager, const juce::String& typedName);

} // namespace veltra
