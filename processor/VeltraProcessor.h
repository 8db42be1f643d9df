#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "../dsp/Module.h"
#include "../dsp/Reverb.h"
#include "../dsp/DspRoutines.h"
#include "ParamTable.h"
#include "PresetManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class VeltraProcessor : public juce::AudioProcessor
{
public:
    // Module index at each chain position, position 0 first; always a permutation of 0..9.
    using ChainOrder = std::array<int, veltra::numModules>;

    // Transposed direct form II biquad, coefficients divided by a0.
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;

        float process (float x) noexcept
        {
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    VeltraProcessor();
    ~VeltraProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return "VELTRA NIMBO"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 10.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return hostProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Parameters
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static std::vector<veltra::FactoryPreset> createFactoryPresets();
    float getParam (const juce::String& id) const;
    void setParam (const juce::String& id, float value);

    // Chain order
    // The order a packed word holds: 4 bits a position from the lowest; the word 0 stands for 0..9.
    static ChainOrder orderFromWord (uint64_t word) noexcept
    {
        ChainOrder order {};
        for (int p = 0; p < veltra::numModules; ++p)
            order[(size_t) p] = word != 0 ? (int) ((word >> (4 * p)) & 15) : p;
        return order;
    }
    ChainOrder getChainOrder() const;
    void setChainOrder (const ChainOrder& order);
    juce::String getChainOrderString() const;
    void setChainOrderFromString (const juce::String& text);
    int getChainPosition (int moduleIndex) const;

    // Chain and master section
    void processChain (float* left, float* right, int numSamples, const veltra::dsp::BlockContext& ctx);
    void resetDsp();
    // Whether a module is heard: its switch is on and no other module sounds alone. isModuleActive asks it of
    // the module's parameter as it stands now.
    static bool soundsWith (float switchValue, int solo, int moduleIndex) noexcept
    {
        return switchValue > 0.5f && (solo < 0 || solo == moduleIndex);
    }
    bool isModuleActive (int moduleIndex) const;

    // A/B compare
    void switchAbSlot (int slot);

    std::atomic<int> soloIndex { -1 };
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    veltra::PresetManager presets;

    std::array<std::unique_ptr<veltra::dsp::Module>, veltra::numModules> modules;
    std::array<juce::Array<std::atomic<float>*>, veltra::numModules> moduleParams;
    std::array<std::atomic<float>*, veltra::numModules> moduleOn {};
    float enableRamps[veltra::numModules] = {};
    // The two halves of each module's on/off ramp, whose product is enableRamps: the gain of the module's
    // input and the share of its output in the mix. A module starting from rest fades its input in; one going
    // off fades its output share out, its input left where it was; a ramp that turns round first brings the
    // output share back and only then the input, so that neither ever jumps.
    float rampInputs[veltra::numModules] = {};
    float rampOutputs[veltra::numModules] = {};
    std::atomic<float> moduleLevels[veltra::numModules] = {};
    std::atomic<uint64_t> chainOrder { 0 };
    uint64_t lastOrderWord = 0;
    // The order the chain runs with. A new order is taken over only after the output has faded out with the
    // old one (orderFadeOut samples to go), so that the swap itself is never heard as a click.
    uint64_t activeOrderWord = 0;
    int orderFadeOut = 0;
    int fadeCounter = 0;

    veltra::dsp::Reverb masterReverb;
    Biquad tiltLow[2], tiltHigh[2];
    veltra::dsp::Svf masterLowCut[2], masterHighCut[2];
    float volumeGain = 1.0f;
    float bypassRamp = 0.0f;
    float spaceActive = 0.0f;

    // The values the audio road works with, each the last finite value it read from its parameter (a host may
    // send a value that is not a number, which the road never takes), seeded with the defaults at
    // construction: the master parameters and the module switches here, the module parameters in the
    // modules' params.
    struct MasterValues
    {
        float route, color, space, width, low, high, vol, bypass;
    };
    MasterValues roadMaster {};
    float roadSwitches[veltra::numModules] = {};

    std::atomic<float>* routeParam = nullptr;
    std::atomic<float>* colorParam = nullptr;
    std::atomic<float>* spaceParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* lowParam = nullptr;
    std::atomic<float>* highParam = nullptr;
    std::atomic<float>* volParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

    // The road works through a block in pieces of at most maxBlockSize samples, which prepareToPlay sets
    // within these bounds; every scratch area is sized for the longest piece.
    static constexpr int minPieceSize = 32, maxPieceSize = 1024;
    juce::AudioBuffer<float> workBuffer, dryBuffer, parallelInput, parallelSum;
    int maxBlockSize = 512;
    double sampleRate = 48000.0;

    std::atomic<bool> resetRequested { false };
    std::atomic<float> inputLevels[2] = {};
    std::atomic<float> outputLevels[2] = {};
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<int> motionStep { 0 };
    double freeRunPpq = 0.0;

    // The factory preset the host last selected (preset 1 at construction). JUCE's VST3 client only applies a
    // program that differs from this one, so a constant answer would make program 0 unreachable from a host.
    int hostProgram = 1;

    // Set by a state restore, taken back by the next audio block, which then reports every parameter's value
    // to the host once. A host that changed the program just before the restore (off the message thread) has
    // the program's values queued in JUCE's VST3 client, to be sent with the next block as the plug-in's own
    // changes; reported from the audio thread, the restored values replace them in that queue.
    // Set from the start as well: a new instance holds preset 1, while a host that keeps its own copy of the
    // values starts it at the parameters' defaults and would save that copy beside a state that differs.
    std::atomic<bool> announceRequested { true };

    int abSlot = 0;
    juce::ValueTree abStates[2];
    juce::String abOrders[2];

private:
    void prepareModules (double rate, int pieceSize);
    void announceValuesIfRequested();
    // The block road's steps, in the order processBlock takes them.
    veltra::dsp::BlockContext blockContext();
    bool takeResetRequest (juce::AudioBuffer<float>& buffer);
    void noteOrderChange();
    void processPieces (float* left, float* right, int numSamples, veltra::dsp::BlockContext& ctx);
    bool mixOutput (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples,
                    bool bypassOn, float bypassStep);
    // After the tree was replaced: every parameter takes exactly the tree's value (a switch 0 or 1, a choice
    // on its step), also where the tree skipped it because the rounded value looked unchanged.
    void settleParametersOnTree();
    // The chain's steps: the modules in chain order, in series or in parallel, each through its on/off ramp.
    struct RampGains;
    void runSeries (const ChainOrder& order, float* left, float* right, int numSamples,
                    const veltra::dsp::BlockContext& ctx);
    void runParallel (const ChainOrder& order, float* left, float* right, int numSamples,
                      const veltra::dsp::BlockContext& ctx);
    template <typename SteadyRun, typename RampedRun>
    void runModules (const ChainOrder& order, int numSamples, SteadyRun steady, RampedRun ramped);
    void fillRampGains (int moduleIndex, bool on, int numSamples, float step, RampGains& gains);
    void endRamp (int moduleIndex);
    void processMaster (float* left, float* right, int numSamples);
    // Audio thread: what the road takes of the parameters once per block (the modules' parameters and the
    // bypass) and once per piece and at a reset (the other master parameters and the switches).
    void seedRoadValues();
    void takeBlockValues();
    void takePieceValues();
    void publishLevel (int moduleIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraProcessor)
};
