#include "PresetManager.h"

#include "InputChecks.h"

namespace veltra
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& t, std::vector<FactoryPreset> factory)
    : tree (&t), factoryPresets (std::move (factory))
{
}

const juce::Array<juce::AudioProcessorParameter*>& PresetManager::getParameters() const
{
    return tree->processor.getParameters();
}

bool PresetManager::isExcluded (const juce::String& id) const
{
    return excludedIds.contains (id);
}

void PresetManager::applyParamValue (juce::RangedAudioParameter& param, float value)
{
    const auto& range = param.getNormalisableRange();
    param.beginChangeGesture();
    param.setValueNotifyingHost (param.convertTo0to1 (range.snapToLegalValue (value)));
    param.endChangeGesture();
}

bool PresetManager::recordsUndo() const
{
    return tree->undoManager != nullptr && juce::MessageManager::existsAndIsCurrentThread();
}

// The tree records parameter changes when it is flushed: flushing before the new step keeps earlier edits in
// their own steps, flushing after it records the load in its step now rather than on the tree's next timer.
void PresetManager::beginUndoStep()
{
    if (! recordsUndo())
        return;
    tree->copyState();
    tree->undoManager->beginNewTransaction();
}

void PresetManager::endUndoStep()
{
    if (recordsUndo())
        tree->copyState();
}

void PresetManager::loadFactoryPreset (int index)
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return;

    beginUndoStep();

    for (auto* p : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (param == nullptr || isExcluded (param->paramID))
            continue;
        applyParamValue (*param, defaultRealValue (*param));
    }

    const auto& preset = factoryPresets[(size_t) index];
    for (const auto& v : preset.values)
        if (auto* param = tree->getParameter (v.id))
            applyParamValue (*param, v.value);

    currentPresetName = preset.name;
    endUndoStep();
}

} // namespace veltra
