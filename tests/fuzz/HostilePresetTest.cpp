// Hostile preset files fed to the processor's preset manager as the editor feeds them: the presets menu's
// loadPresetFile and the preset arrows' stepPreset, in a presets folder under a fresh HOME. The faults found
// in reading preset files, each as it was found, and a bounded fuzzer of mutations of real preset files.
// After every file the call must have returned, every parameter be legal, the output finite and within ±1,
// and a good file must still load.
#include "FuzzRun.h"
#include "../TemporaryHome.h"
#include "processor/VeltraProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace veltra::fuzz;

namespace
{
const char* const reversedOrder = "noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat";

juce::File presetFile (const juce::String& name)
{
    return veltra::getPresetsFolder().getChildFile (name + ".qelp");
}

void clearPresetsFolder()
{
    for (const auto& f : veltra::getPresetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        f.deleteRecursively();
}

Bytes bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

bool write (const juce::File& file, const Bytes& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

// Everything a load may change.
struct Settings
{
    std::vector<float> values;
    juce::String name, order;

    bool operator== (const Settings& o) const { return values == o.values && name == o.name && order == o.order; }
};

Settings settingsOf (VeltraProcessor& proc)
{
    Settings s;
    for (auto* p : proc.getParameters())
        s.values.push_back (p->getValue());
    s.name = proc.presets.currentPresetName;
    s.order = proc.getChainOrderString();
    return s;
}

// Every parameter finite and within 0..1 as the host sees it.
bool legal (VeltraProcessor& proc)
{
    for (auto* p : proc.getParameters())
        if (! std::isfinite (p->getValue()) || p->getValue() < 0.0f || p->getValue() > 1.0f)
            return false;
    return true;
}

// Two blocks of a quiet tone come out finite and within ±1.
bool soundsHealthy (VeltraProcessor& proc)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.1f * std::sin (0.05f * (float) (256 * block + i)));
        proc.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > 1.0f)
                    return false;
    }
    return true;
}

// Real preset files, as the save dialog writes them: three settings, the chain reversed in one.
std::vector<Bytes> realPresetFiles (VeltraProcessor& proc)
{
    std::vector<Bytes> files;
    for (const int program : { 0, 3, 7 })
    {
        proc.presets.loadFactoryPreset (program);
        if (program == 7)
            proc.setChainOrderFromString (reversedOrder);
        if (veltra::savePresetFile (proc.presets, "Real"))
            files.push_back (bytesOf (presetFile ("Real")));
    }
    presetFile ("Real").deleteFile();
    return files;
}

class HostilePreset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPresetsFolder();
        proc.prepareToPlay (48000.0, 256);
        real = realPresetFiles (proc);
        ASSERT_EQ (real.size(), 3u);
        proc.presets.loadFactoryPreset (2);
        proc.undoManager.clearUndoHistory();
    }

    // The file changes nothing when loaded from the menu or reached with the arrows, and a good one loads.
    void expectRefused (const Bytes& bytes, const std::string& what)
    {
        SCOPED_TRACE (what);
        const auto bad = presetFile ("Bad");
        ASSERT_TRUE (write (bad, bytes));
        const auto before = settingsOf (proc);
        EXPECT_FALSE (proc.presets.loadPresetFile (bad));
        EXPECT_TRUE (settingsOf (proc) == before);

        // The arrows: from the last factory program, forward onto the file (the only user file), twice.
        proc.presets.loadFactoryPreset (9);
        const auto atLast = settingsOf (proc);
        proc.presets.stepPreset (+1);
        proc.presets.stepPreset (+1);
        EXPECT_TRUE (settingsOf (proc) == atLast);
        EXPECT_TRUE (legal (proc) && soundsHealthy (proc));

        ASSERT_TRUE (write (presetFile ("Good"), real[1]));
        EXPECT_TRUE (proc.presets.loadPresetFile (presetFile ("Good")));
        EXPECT_EQ (proc.presets.currentPresetName, "Good");
        presetFile ("Good").deleteFile();
        bad.deleteFile();
    }

    VeltraProcessor proc;
    std::vector<Bytes> real;
};
} // namespace

// JUCE's lenient decoding lets overlong forms and surrogates through; an overlong '<' is markup to the reader
// that a check of the bytes does not see.
TEST_F (HostilePreset, OverlongFormsAndSurrogatesAreRefused)
{
    const std::string text (real[0].begin(), real[0].end());
    struct Case
    {
        const char* what;
        std::string find, replacement;
    };
    const Case cases[] = {
        { "an overlong '<' before a processing instruction", "<P ", "\xC0\xBC?x?>a<P " },
        { "an overlong '<'", "<P ", "\xC0\xBCP " },
        { "a surrogate in the order", "order=\"", "order=\"\xED\xA0\x80" },
        { "an overlong zero", "order=\"", "order=\"\xC0\x80" },
    };
    for (const auto& c : cases)
    {
        auto changed = text;
        changed.replace (changed.find (c.find), c.find.size(), c.replacement);
        expectRefused (bytesOf (changed), c.what);
    }
}

// JUCE's reader loops for ever on a processing instruction in an element followed by text; in the
// standalone two clicks on an arrow froze the program.
TEST_F (HostilePreset, ProcessingInstructionsInsideTheDocumentAreRefused)
{
    const auto tiny = bytesOf (std::string ("<QELPRESET><?x?>a</QELPRESET>"));
    ASSERT_EQ (tiny.size(), 29u);
    expectRefused (tiny, "the 29-byte file");

    const std::string text (real[0].begin(), real[0].end());
    const auto rootEnd = text.find ('>', text.find ("<QELPRESET")) + 1;
    for (const char* inside : { "<?x?>a", "\r\n<?x?>\r\n<!-- c -->\r\n  a", "a<?x?>b", "<?x?>" })
        expectRefused (bytesOf (text.substr (0, rootEnd) + inside + text.substr (rootEnd)), inside);
}

// Mutations of real preset files, each loaded from the menu or reached with an arrow.
TEST (PresetFuzz, MutationsOfRealPresetFiles)
{
    clearPresetsFolder();
    VeltraProcessor proc;
    proc.prepareToPlay (48000.0, 256);
    const auto real = realPresetFiles (proc);
    ASSERT_EQ (real.size(), 3u);

    // Sorted, the mutated file comes first among the user files (index 10), the good one second.
    const auto fuzzed = presetFile ("Fuzzed");
    const auto good = presetFile ("Good");
    ASSERT_TRUE (write (good, real[2]));
    ASSERT_TRUE (proc.presets.loadPresetFile (good));
    const auto goodSettings = settingsOf (proc);

    const auto makeInput = [&] (Random& random)
    {
        auto bytes = real[random.below (real.size())];
        mutate (bytes, random, real, (5u << 20) / 4);
        return bytes;
    };
    int fed = 0;
    const auto feed = [&] (const Bytes& bytes)
    {
        if (! write (fuzzed, bytes))
            return std::string (" cannot be written to ") + fuzzed.getFullPathName().toStdString();

        // From the menu, or with an arrow: back from the good file, or forward from the last factory program.
        switch (fed++ % 3)
        {
            case 0: proc.presets.loadPresetFile (fuzzed); break;
            case 1: proc.presets.currentPresetName = "Good"; proc.presets.stepPreset (-1); break;
            default: proc.presets.currentPresetName = "Golpe Seco"; proc.presets.stepPreset (+1); break;
        }
        std::string problems;
        if (! legal (proc))
            problems += " a parameter outside 0..1;";
        if (! soundsHealthy (proc))
            problems += " output not finite or beyond 1;";
        if (! (proc.presets.loadPresetFile (good) && settingsOf (proc) == goodSettings))
            problems += " a good file not taken;";
        proc.undoManager.clearUndoHistory();
        return problems;
    };
    runFuzzer ({ "preset fuzzer", "preset-fuzz-input.qelp", 200 }, makeInput, feed);
}

int main (int argc, char** argv)
{
    // No test may touch the real user's documents: every user folder lives under a fresh HOME.
    const veltra::test::TemporaryHome home ("veltra-fuzz-home");
    if (home.folder == juce::File())
        return 1;

    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
