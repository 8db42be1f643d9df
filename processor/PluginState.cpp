#include "VeltraProcessor.h"

#include "InputChecks.h"

#include <map>

using namespace veltra;

namespace
{
constexpr juce::uint32 xmlStateMark = 0x21324356;   // "VC2!", the head of copyXmlToBinary
} // namespace

void VeltraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    // A restored state may carry these in another order; they always go last, in this order.
    for (const char* name : { "preset", "version", "order" })
        state.removeProperty (name, nullptr);
    state.setProperty ("preset", presets.currentPresetName, nullptr);
    state.setProperty ("version", "1.0.0", nullptr);
    state.setProperty ("order", getChainOrderString(), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeltraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    // Our own copy with a zero tail: decoding a truncated last UTF-8 character must not read past the block.
    juce::MemoryBlock block (data, (size_t) sizeInBytes);
    block.setSize ((size_t) sizeInBytes + 4, true);
    const auto* bytes = static_cast<const char*> (block.getData());

    if (juce::ByteOrder::littleEndianInt (bytes) != xmlStateMark)
        return;
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (textLength <= 0)
        return;
    if (! isParsableXmlText (juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, textLength))))
        return;

    const auto xml = getXmlFromBinary (bytes, sizeInBytes);
    const auto stateType = apvts.state.getType();
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    // The restored tree is rebuilt from the parameters themselves: one entry each, on its range. Entries
    // with an unknown ID or a non-finite value are skipped, and a parameter without a usable entry takes its
    // default.
    std::map<juce::String, float> stored;
    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM") || ! child->hasAttribute ("value"))
            continue;
        if (auto* param = apvts.getParameter (child->getStringAttribute ("id")))
        {
            float value = 0.0f;
            if (toLegalValue (*param, child->getStringAttribute ("value").getDoubleValue(), value))
                stored[param->paramID] = value;
        }
    }

    juce::ValueTree restored (stateType);
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        restored.setProperty (xml->getAttributeName (i), xml->getAttributeValue (i), nullptr);

    for (auto* p : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (param == nullptr)
            continue;
        const auto found = stored.find (param->paramID);
        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", param->paramID, nullptr);
        entry.setProperty ("value", found != stored.end() ? found->second : defaultRealValue (*param), nullptr);
        restored.appendChild (entry, nullptr);
    }

    presets.currentPresetName = xml->getStringAttribute ("preset", "Default");
    const auto order = xml->getStringAttribute ("order");

    apvts.replaceState (restored);
    settleParametersOnTree();
    if (order.isNotEmpty())
        setChainOrderFromString (order);
    undoManager.clearUndoHistory();
    announceRequested.exchange (true);
}

void VeltraProcessor::settleParametersOnTree()
{
    for (auto* p : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (param == nullptr)
            continue;
        const auto entry = apvts.state.getChildWithProperty ("id", param->paramID);
        if (! entry.hasProperty ("value"))
            continue;
        const float target = param->convertTo0to1 ((float) entry.getProperty ("value"));
        if (param->getValue() != target)
            param->setValueNotifyingHost (target);
    }
}

void VeltraProcessor::switchAbSlot (int slot)
{
    slot = juce::jlimit (0, 1, slot);
    if (slot == abSlot)
        return;

    abStates[abSlot] = apvts.copyState();
    abOrders[abSlot] = getChainOrderString();

    if (abStates[slot].isValid())
    {
        apvts.replaceState (abStates[slot].createCopy());
        settleParametersOnTree();
        setChainOrderFromString (abOrders[slot]);
    }

    abSlot = slot;
}
