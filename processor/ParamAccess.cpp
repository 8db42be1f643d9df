#include "VeltraProcessor.h"

#include <cmath>

float VeltraProcessor::getParam (const juce::String& id) const
{
    if (auto* v = apvts.getRawParameterValue (id))
        return v->load();
    return 0.0f;
}

void VeltraProcessor::setParam (const juce::String& id, float value)
{
    auto* p = apvts.getParameter (id);
    if (p == nullptr || ! std::isfinite (value))
        return;

    // A knob gesture just before reaches the tree only on its timer flush; flushing first keeps that
    // gesture in its own undo step instead of this one.
    apvts.copyState();
    undoManager.beginNewTransaction();
    veltra::PresetManager::applyParamValue (*p, value);

    // The tree would only record the change on its next timer flush, merging quick edits into one undo
    // step; writing it now keeps every call its own step.
    auto child = apvts.state.getChildWithProperty ("id", id);
    if (child.isValid())
        child.setProperty ("value", p->convertFrom0to1 (p->getValue()), &undoManager);
}
