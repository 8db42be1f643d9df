#include "VeltraProcessor.h"

#include "../dsp/Delay.h"
#include "../dsp/Filter.h"
#include "../dsp/Focus.h"
#include "../dsp/Motion.h"
#include "../dsp/Noise.h"
#include "../dsp/Nova.h"
#include "../dsp/Orbit.h"
#include "../dsp/Saturate.h"
#include "../dsp/Warp.h"

using namespace veltra;

VeltraProcessor::VeltraProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "VELTRA", createParameterLayout()),
      presets (apvts, createFactoryPresets())
{
    modules[Saturate] = std::make_unique<dsp::Saturate>();
    modules[Orbit] = std::make_unique<dsp::Orbit>();
    modules[Warp] = std::make_unique<dsp::Warp>();
    modules[Delay] = std::make_unique<dsp::Delay>();
    modules[Reverb] = std::make_unique<dsp::Reverb>();
    modules[Nova] = std::make_unique<dsp::Nova>();
    modules[Filter] = std::make_unique<dsp::Filter>();
    modules[Motion] = std::make_unique<dsp::Motion>();
    modules[Focus] = std::make_unique<dsp::Focus>();
    modules[Noise] = std::make_unique<dsp::Noise>();

    // Resolve every module parameter once, in table order, so the audio thread never looks one up by name.
    for (int i = 0; i < numModules; ++i)
    {
        const juce::String prefix = juce::String (modulePrefixes[i]) + "_";
        const juce::String onId = moduleOnParamId (i);
        for (const auto& spec : getParamSpecs())
        {
            const juce::String id (spec.id);
            if (! id.startsWith (prefix))
                continue;
            if (id == onId)
                moduleOn[(size_t) i] = apvts.getRawParameterValue (id);
            else
                moduleParams[(size_t) i].add (apvts.getRawParameterValue (id));
        }
    }

    routeParam = apvts.getRawParameterValue ("m_route");
    colorParam = apvts.getRawParameterValue ("m_color");
    spaceParam = apvts.getRawParameterValue ("m_space");
    widthParam = apvts.getRawParameterValue ("m_width");
    lowParam = apvts.getRawParameterValue ("m_low");
    highParam = apvts.getRawParameterValue ("m_high");
    volParam = apvts.getRawParameterValue ("m_vol");
    bypassParam = apvts.getRawParameterValue ("m_bypass");
    seedRoadValues();

    masterReverb.sendMode = true;

    presets.excludedIds.add ("m_bypass");
    presets.writeExtra = [this] (juce::XmlElement& root) { root.setAttribute ("order", getChainOrderString()); };
    presets.readExtra = [this] (const juce::XmlElement& root)
    {
        if (root.hasAttribute ("order"))
            setChainOrderFromString (root.getStringAttribute ("order"));
    };

    setChainOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    activeOrderWord = chainOrder.load();

    sampleRate = 48000.0;
    maxBlockSize = 512;
    prepareModules (sampleRate, maxBlockSize);
    resetDsp();

    presets.loadFactoryPreset (1);
    // The tree records parameter changes on its next flush; flushing now keeps the first preset out of the
    // undo history that is cleared here.
    apvts.copyState();
    undoManager.clearUndoHistory();
}

VeltraProcessor::~VeltraProcessor() = default;

void VeltraProcessor::prepareModules (double rate, int pieceSize)
{
    for (auto& m : modules)
        m->prepare (rate, pieceSize);
    masterReverb.prepare (rate, pieceSize);

    for (auto* b : { &workBuffer, &dryBuffer, &parallelInput, &parallelSum })
        if (b->getNumChannels() != 2 || b->getNumSamples() != pieceSize)
            b->setSize (2, pieceSize, false, false, true);
}

void VeltraProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;
    maxBlockSize = juce::jlimit (minPieceSize, maxPieceSize, maximumExpectedSamplesPerBlock);
    prepareModules (sampleRate, maxBlockSize);
    resetDsp();
}

bool VeltraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    if (in == out)
        return true;
    return in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo();
}
