#pragma once

#include "processor/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

// Loads the built VST3 bundle through JUCE's VST3 hosting and drives it as a host does.
namespace veltra::host
{
inline juce::File bundleFile()
{
    return juce::File (VELTRA_VST3_PATH);
}

// What the host opens: on Windows, JUCE 7's VST3 hosting takes the module inside the bundle.
inline juce::File moduleFile()
{
   #if JUCE_WINDOWS
    return bundleFile().getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundleFile().getFileName());
   #else
    return bundleFile();
   #endif
}

// The bundle's one plug-in class, scanned once per run.
inline const juce::PluginDescription* description()
{
    static const std::unique_ptr<juce::PluginDescription> scanned = []
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, moduleFile().getFullPathName());
        return found.size() == 1 ? std::make_unique<juce::PluginDescription> (*found[0])
                                 : std::unique_ptr<juce::PluginDescription>();
    }();
    return scanned.get();
}

inline std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate = 48000.0, int block = 512)
{
    const auto* desc = description();
    if (desc == nullptr)
        return {};
    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*desc, rate, block, error);
}

// The hosted parameter that carries table row `id`: the host lists the rows first, in table order.
inline juce::AudioProcessorParameter* tableParam (juce::AudioPluginInstance& plugin, const char* id)
{
    const auto& specs = getParamSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
        if (juce::String (specs[i].id) == id)
            return plugin.getParameters()[(int) i];
    return nullptr;
}

// The table row's range as the plug-in builds it, for comparing normalised values.
inline juce::NormalisableRange<float> rangeOf (const ParamSpec& spec)
{
    juce::NormalisableRange<float> range (spec.minValue, spec.maxValue);
    if (spec.kind == Float && spec.centreValue > 0.0f)
        range.setSkewForCentre (spec.centreValue);
    return range;
}

// A real-unit value as the parameter's 0..1 value (choices by index, switches 0 or 1).
inline float toNormalised (const ParamSpec& spec, float value)
{
    if (spec.kind == Float)
        return rangeOf (spec).convertTo0to1 (value);
    return spec.maxValue > spec.minValue ? (value - spec.minValue) / (spec.maxValue - spec.minValue) : 0.0f;
}

inline float normalisedDefault (const ParamSpec& spec)
{
    if (spec.kind == Bool)
        return spec.defaultValue > 0.5f ? 1.0f : 0.0f;
    return toNormalised (spec, spec.kind == Choice ? std::trunc (spec.defaultValue) : spec.defaultValue);
}

inline const ParamSpec* findSpec (const juce::String& id)
{
    for (const auto& spec : getParamSpecs())
        if (id == spec.id)
            return &spec;
    return nullptr;
}

// Sets a table parameter in real units through the host's parameter, with a gesture, as automation would.
inline void setReal (juce::AudioPluginInstance& plugin, const char* id, float value)
{
    const auto* spec = findSpec (id);
    auto* p = tableParam (plugin, id);
    ASSERT_TRUE (spec != nullptr && p != nullptr) << id;
    p->beginChangeGesture();
    p->setValueNotifyingHost (toNormalised (*spec, value));
    p->endChangeGesture();
}

// A few blocks of a quiet tone on the first channel, as a host's audio callback hands them over.
inline void processBlocks (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize = 512)
{
    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, 0.1f * std::sin (0.05f * (float) i));
        plugin.processBlock (buffer, midi);
    }
}

// The plug-in's own state element (root "VELTRA"), taken out of the host's state blob:
// JUCE's host keeps the component state base64-coded under "IComponent".
inline std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& hostState)
{
    auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (outer == nullptr)
        return {};
    auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
        return {};
    juce::MemoryBlock raw;
    if (! raw.fromBase64Encoding (component->getAllSubText().trim()))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
}

inline std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return pluginStateXml (state);
}

// The host's state blob with its component state replaced by `pluginXml`, as an edited project would hold it.
inline juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginXml)
{
    auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock result;
    if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
        return result;
    juce::MemoryBlock raw;
    juce::AudioProcessor::copyXmlToBinary (pluginXml, raw);
    auto* component = outer->getChildByName ("IComponent");
    component->deleteAllChildElements();
    component->addTextElement (raw.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*outer, result);
    return result;
}

// Real-unit values that went through the host's 0..1 values and back.
inline bool sameValue (float a, float b)
{
    return std::abs (a - b) <= 1.0e-4f * std::max (1.0f, std::abs (b));
}

// Parameter values (real units) by ID, as the state lists them.
inline std::map<juce::String, float> stateValues (const juce::XmlElement& root)
{
    std::map<juce::String, float> values;
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
    return values;
}

// The hosted table parameters whose value as the host shows it (its own copy) differs from the plug-in's, read
// back from its state; each reported as a failure when `report` is set.
inline int countStaleShownValues (juce::AudioPluginInstance& plugin, bool report)
{
    const auto& specs = getParamSpecs();
    auto xml = pluginStateXml (plugin);
    if (xml == nullptr)
        return (int) specs.size();
    auto values = stateValues (*xml);
    int stale = 0;
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const float held = toNormalised (specs[i], values[specs[i].id]);
        const float shown = plugin.getParameters()[(int) i]->getValue();
        if (std::abs (shown - held) > 1.0e-5f)
        {
            ++stale;
            if (report)
                ADD_FAILURE() << specs[i].id << " shows " << shown << ", the plug-in holds " << held;
        }
    }
    return stale;
}

} // namespace veltra::host
