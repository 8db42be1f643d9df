#include "PresetManager.h"

#include "ParamTable.h"

namespace veltra
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& t, std::vector<FactoryPreset> factory)
    : tree (&t), factoryPresets (std::move (factory))
{
}

bool PresetManager::isExcluded (const juce::String& id) const
{
    return excludedIds.contains (id);
}

void PresetManager::applyParamValue (const juce::String& id, float value)
{
    if (auto* p = tree->getParameter (id))
    {
        const float norm = p->convertTo0to1 (value);
        p->beginChangeGesture();
        p->setValueNotifyingHost (norm);
        p->endChangeGesture();
    }
}

void PresetManager::loadFactoryPreset (int index)
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return;
    for (const auto& spec : getParamSpecs())
        if (! isExcluded (spec.id))
            applyParamValue (spec.id, spec.defaultValue);
    for (const auto& v : factoryPresets[(size_t) index].values)
        if (! isExcluded (v.id))
            applyParamValue (v.id, v.value);
    currentPresetName = factoryPresets[(size_t) index].name;
}

} // namespace veltra
