// The Linux and the Windows build of the plug-in, each loaded by the host test of its own platform, must
// sound the same and read each other's states. Each run writes its renders and a saved state into the
// folder $VELTRA_EXCHANGE_DIR and checks them against what the other platform's run left there.
// scripts/test-windows runs Linux, then Windows, then Linux again, with VELTRA_EXCHANGE_COMPARE=1 for the
// last two; without VELTRA_EXCHANGE_DIR these tests are skipped.
#include "HostedPlugin.h"

#include <cstdlib>

using namespace veltra;
using namespace veltra::host;

namespace
{
#if JUCE_WINDOWS
const char* const thisPlatform = "windows";
const char* const otherPlatform = "linux";
#else
const char* const thisPlatform = "linux";
const char* const otherPlatform = "windows";
#endif

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int renderLength = (int) (2 * rate);

// Programs with different modules on, long feedback paths among them (delay, shimmer, the Cosmos reverb).
const int renderedPrograms[] = { 1, 2, 3, 4, 5 };

// How far the two platforms' renders may differ. Both builds are the same code by the same compiler version
// for x86-64 with SSE2 arithmetic; what differs is the C library's sin, exp, tanh and pow, which may round
// the last bit differently (about 6e-8 relative). Through modulated delays, feedback and long reverbs such
// differences add up to some 1e-5 of the signal (measured: under 9e-6 of the RMS and under 9e-6 at any
// sample); a bit reducer can turn one at a step boundary into a whole step (4.9e-4 at 12 bits, seen at a
// few samples of "Lo-Fi Nocturno"). So: the difference at most 1e-4 of the signal's RMS, and no sample off by more than 1e-3. A
// wrong coefficient, sample rate, module order or a click is far beyond either.
constexpr double renderRelativeTolerance = 1.0e-4;
constexpr float renderSampleTolerance = 1.0e-3f;

// A stored state with something of every kind away from its default and a changed chain order.
const char* const savedProgramName = "Ping-Pong Trap";
constexpr int savedProgram = 2;
const char* const savedOrder = "foc,rev,sat,noi,orb,dly,mot,wrp,nov,flt";
struct SetValue
{
    const char* id;
    float value;
};
const SetValue savedEdits[] = {
    { "sat_type", 2.0f },   { "rev_decay", 12.5f }, { "dly_ms", 777.0f }, { "m_vol", -6.5f },
    { "wrp_on", 1.0f },     { "mot_s1", 1.0f },     { "noi_bits", 7.0f }, { "m_route", 1.0f },
    { "flt_cut", 1234.0f }, { "orb_rate", 0.37f },
};

juce::File exchangeFolder()
{
    const char* dir = std::getenv ("VELTRA_EXCHANGE_DIR");
    return dir != nullptr && *dir != 0 ? juce::File (juce::String (juce::CharPointer_UTF8 (dir))) : juce::File();
}

bool mustCompare()
{
    const char* compare = std::getenv ("VELTRA_EXCHANGE_COMPARE");
    return compare != nullptr && juce::String (compare) == "1";
}

juce::File exchangeFile (const char* platform, const juce::String& name)
{
    return exchangeFolder().getChildFile (juce::String (platform) + "-" + name);
}

// A voice-like phrase with a little noise, different on the two channels, the same on both platforms.
juce::AudioBuffer<float> fixedInput()
{
    juce::AudioBuffer<float> input (2, renderLength);
    juce::uint32 noise = 0x12345678u;
    for (int n = 0; n < renderLength; ++n)
    {
        const double t = n / rate;
        const double phrase = std::fmod (t, 0.5);
        const double gate = phrase < 0.35 ? std::sin (juce::MathConstants<double>::pi * phrase / 0.35) : 0.0;
        const double w = juce::MathConstants<double>::twoPi * (196.0 + 20.0 * t) * t;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = ((double) (noise >> 8) / 16777216.0 - 0.5) * 0.02;
        const double voice = 0.3 * gate * (std::sin (w) + 0.4 * std::sin (2.0 * w) + 0.2 * std::sin (3.0 * w));
        input.setSample (0, n, (float) (voice + hiss));
        input.setSample (1, n, (float) (0.8 * voice - hiss));
    }
    return input;
}

juce::AudioBuffer<float> render (int program)
{
    juce::AudioBuffer<float> output;
    auto plugin = createInstance (rate, blockSize);
    if (plugin == nullptr)
        return output;
    plugin->prepareToPlay (rate, blockSize);
    plugin->setCurrentProgram (program);

    output = fixedInput();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < renderLength; start += blockSize)
    {
        const int n = juce::jmin (blockSize, renderLength - start);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, output, ch, start, n);
        plugin->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }
    plugin->releaseResources();
    return output;
}

// Samples as 32-bit floats, little-endian, the left channel first.
bool writeRender (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    juce::MemoryBlock data;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        data.append (audio.getReadPointer (ch), sizeof (float) * (size_t) audio.getNumSamples());
    return file.replaceWithData (data.getData(), data.getSize());
}

bool readRender (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() != sizeof (float) * 2 * (size_t) renderLength)
        return false;
    audio.setSize (2, renderLength);
    for (int ch = 0; ch < 2; ++ch)
        std::memcpy (audio.getWritePointer (ch), static_cast<const float*> (data.getData()) + ch * renderLength,
                     sizeof (float) * (size_t) renderLength);
    return true;
}

// The state that a project saved on this platform holds: the program, the edits and the chain order.
juce::MemoryBlock savedState()
{
    auto plugin = createInstance (rate, blockSize);
    if (plugin == nullptr)
        return {};
    plugin->prepareToPlay (rate, blockSize);
    plugin->setCurrentProgram (savedProgram);
    processBlocks (*plugin, 1);   // the program change reaches the plug-in with a block, before the edits
    for (const auto& e : savedEdits)
        setReal (*plugin, e.id, e.value);
    processBlocks (*plugin, 1);

    // The chain order reaches a plug-in only through its editor or a state: dragged into the state here,
    // then restored into a new instance, which saves it itself.
    juce::MemoryBlock first;
    plugin->getStateInformation (first);
    auto xml = pluginStateXml (first);
    if (xml == nullptr)
        return {};
    xml->setAttribute ("order", savedOrder);
    const auto reordered = withPluginState (first, *xml);
    auto saving = createInstance (rate, blockSize);
    if (saving == nullptr)
        return {};
    saving->setStateInformation (reordered.getData(), (int) reordered.getSize());
    juce::MemoryBlock state;
    saving->getStateInformation (state);
    return state;
}

juce::StringArray paramIds (const juce::XmlElement& root)
{
    juce::StringArray ids;
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        ids.add (param->getStringAttribute ("id"));
    return ids;
}

class PlatformExchange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (exchangeFolder() == juce::File())
            GTEST_SKIP() << "VELTRA_EXCHANGE_DIR is not set";
        ASSERT_TRUE (exchangeFolder().createDirectory()) << exchangeFolder().getFullPathName();
    }

    // The other platform's file, or a skip (a failure when a comparison is due) when it is not there.
    bool otherFile (const juce::String& name, juce::File& file)
    {
        file = exchangeFile (otherPlatform, name);
        if (file.existsAsFile())
            return true;
        if (mustCompare())
            ADD_FAILURE() << "no " << otherPlatform << " file " << file.getFullPathName();
        return false;
    }
};
} // namespace

TEST_F (PlatformExchange, FactoryProgramsSoundTheSameOnBothPlatforms)
{
    int compared = 0;
    for (int program : renderedPrograms)
    {
        SCOPED_TRACE ("program " + std::to_string (program));
        const auto audio = render (program);
        ASSERT_EQ (audio.getNumSamples(), renderLength);
        const auto name = "render-" + juce::String (program) + ".f32";
        ASSERT_TRUE (writeRender (audio, exchangeFile (thisPlatform, name)));

        juce::File file;
        if (! otherFile (name, file))
            continue;
        juce::AudioBuffer<float> other;
        ASSERT_TRUE (readRender (file, other)) << file.getFullPathName();

        float worst = 0.0f, peak = 0.0f;
        int worstAt = 0;
        double differenceEnergy = 0.0, signalEnergy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < renderLength; ++i)
            {
                const float a = audio.getSample (ch, i), b = other.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (a) && std::isfinite (b)) << "channel " << ch << " sample " << i;
                peak = std::max (peak, std::abs (b));
                differenceEnergy += ((double) a - b) * ((double) a - b);
                signalEnergy += (double) b * b;
                if (std::abs (a - b) > worst)
                {
                    worst = std::abs (a - b);
                    worstAt = i;
                }
            }
        const double relative = std::sqrt (differenceEnergy / signalEnergy);
        std::cout << "program " << program << ": peak " << peak << "; difference from " << otherPlatform << ": "
                  << relative << " of the RMS, largest " << worst << " at sample " << worstAt << std::endl;
        EXPECT_GT (peak, 0.01f);
        EXPECT_LE (relative, renderRelativeTolerance);
        EXPECT_LE (worst, renderSampleTolerance) << "at sample " << worstAt;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no " << otherPlatform << " renders to compare with yet";
}

TEST_F (PlatformExchange, StateSavedOnTheOtherPlatformRestoresValuesAndOrder)
{
    const auto mine = savedState();
    ASSERT_GT (mine.getSize(), 0u);
    ASSERT_TRUE (exchangeFile (thisPlatform, "state.bin").replaceWithData (mine.getData(), mine.getSize()));

    juce::File file;
    if (! otherFile ("state.bin", file))
        GTEST_SKIP() << "no " << otherPlatform << " state to restore yet";
    juce::MemoryBlock theirs;
    ASSERT_TRUE (file.loadFileAsData (theirs));
    auto saved = pluginStateXml (theirs);
    ASSERT_NE (saved, nullptr);

    auto plugin = createInstance (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate, blockSize);
    plugin->setStateInformation (theirs.getData(), (int) theirs.getSize());
    processBlocks (*plugin, 1);
    auto restored = pluginStateXml (*plugin);
    ASSERT_NE (restored, nullptr);

    // What the other platform saved is what this one was asked to keep...
    EXPECT_EQ (saved->getStringAttribute ("preset"), savedProgramName);
    EXPECT_EQ (saved->getStringAttribute ("order"), savedOrder);
    auto savedValues = stateValues (*saved);
    for (const auto& e : savedEdits)
        EXPECT_TRUE (sameValue (savedValues[e.id], e.value)) << e.id << ": " << savedValues[e.id];

    // ...and this one restores all of it: the same values, parameters in the same order, the same chain.
    EXPECT_EQ (restored->getStringAttribute ("preset"), savedProgramName);
    EXPECT_EQ (restored->getStringAttribute ("order"), savedOrder);
    EXPECT_EQ (restored->getStringAttribute ("version"), "1.0.0");
    EXPECT_EQ (paramIds (*restored), paramIds (*saved));
    auto restoredValues = stateValues (*restored);
    EXPECT_EQ (restoredValues.size(), getParamSpecs().size());
    for (const auto& spec : getParamSpecs())
    {
        EXPECT_TRUE (sameValue (restoredValues[spec.id], savedValues[spec.id]))
            << spec.id << ": " << restoredValues[spec.id] << " vs " << savedValues[spec.id];
        auto* p = tableParam (*plugin, spec.id);
        ASSERT_NE (p, nullptr) << spec.id;
        EXPECT_NEAR (p->getValue(), toNormalised (spec, savedValues[spec.id]), 1.0e-4f) << spec.id;
    }
}
