#include "VeltraProcessor.h"

#include "InputChecks.h"

#include <map>

using namespace veltra;

namespace
{
constexpr juce::uint32 xmlStateMark = 0x21324356;   // "VC2!", the head of copyXmlToBinary

// A state is a few kilobytes; a text far larger is not one of ours and is not parsed.
constexpr int maxStateTextBytes = 1 << 20;

// The root attributes a state defines; the tree keeps only these.
const char* const rootAttributes[] = { "preset", "version", "order" };

// Longer than any file name, so every preset name fits, and short enough to draw and to save quickly.
constexpr int maxPresetNameLength = 255;
} // namespace

void VeltraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    // A restored state may carry these in another order; they always go last, in this order.
    for (const char* name : rootAttributes)
        state.removeProperty (name, nullptr);
    // The name of a file may hold bytes that are not UTF-8; the state must read back.
    state.setProperty ("preset", withValidUtf8 (presets.currentPresetName), nullptr);
    state.setProperty ("version", "1.0.0", nullptr);
    state.setProperty ("order", getChainOrderString(), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VeltraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // What getXmlFromBinary reads: the mark, a positive length, at most that many of the bytes after the head.
    if (data == nullptr || sizeInBytes <= 8)
        return;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlStateMark)
        return;
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (textLength <= 0)
        return;
    const int available = juce::jmin (sizeInBytes - 8, textLength);
    if (available > maxStateTextBytes)
        return;

    // Checked before JUCE decodes anything, and parsed from the text that was checked.
    juce::String text;
    if (! textFromUtf8 (bytes + 8, (size_t) available, text) || ! isParsableXmlText (text))
        return;
    const auto xml = juce::parseXML (text);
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
            if (toLegalValue (*param, readNumber (child->getStringAttribute ("value")), value))
                stored[param->paramID] = value;
        }
    }

    // Of the root's attributes only the state's own are kept: others would be saved back with every
    // later state, and setting each one searches those already set.
    juce::ValueTree restored (stateType);
    for (const char* name : rootAttributes)
        if (xml->hasAttribute (name))
            restored.setProperty (name, xml->getStringAttribute (name), nullptr);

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

    presets.currentPresetName = xml->getStringAttribute ("preset", "Default").substring (0, maxPresetNameLength);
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
