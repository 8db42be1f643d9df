#include "processor/VeltraProcessor.h"

#include "AllocationCounter.h"
#include "NameFloods.h"
#include "Utf16Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
const char* const defaultOrder = "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi";
const char* const reversedOrder = "noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat";

// Everything a state restore may change, to tell "nothing changed" apart.
struct Snapshot
{
    std::vector<float> values;
    juce::String name, order;
    bool canUndo = false;

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && name == o.name && order == o.order && canUndo == o.canUndo;
    }
};

Snapshot snapshotOf (VeltraProcessor& proc)
{
    Snapshot s;
    for (const auto& spec : veltra::getParamSpecs())
        s.values.push_back (proc.getParam (spec.id));
    s.name = proc.presets.currentPresetName;
    s.order = proc.getChainOrderString();
    s.canUndo = proc.undoManager.canUndo();
    return s;
}

// Every parameter finite and on its range, and a block processes to finite output.
void expectHealthy (VeltraProcessor& proc)
{
    for (const auto& spec : veltra::getParamSpecs())
    {
        const float v = proc.getParam (spec.id);
        ASSERT_TRUE (std::isfinite (v)) << spec.id;
        ASSERT_GE (v, spec.minValue) << spec.id;
        ASSERT_LE (v, spec.maxValue) << spec.id;
    }
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f * std::sin (0.1f * (float) i));
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

// A state block as copyXmlToBinary would make it from the given XML text.
juce::MemoryBlock blockFromText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    out.flush();
    return block;
}

// A state block from raw bytes of text, whatever they are, with the length the head gives (the text's own
// length when -1).
juce::MemoryBlock blockFromBytes (const std::string& text, int length = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (length >= 0 ? length : (int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

// A state holding the given PARAM entries (already formatted) and root attributes.
juce::String stateText (const juce::String& params, const juce::String& rootAttributes = "preset=\"Test\"",
                        const juce::String& tag = "VELTRA")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + tag + " " + rootAttributes + ">" + params + "</" + tag + ">";
}

void restore (VeltraProcessor& proc, const juce::MemoryBlock& block)
{
    proc.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Saving and restoring

TEST (PluginState, FormatOfTheSavedBlock)
{
    VeltraProcessor proc;
    proc.setChainOrderFromString (reversedOrder);
    juce::MemoryBlock block;
    proc.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VELTRA");
    const int n = xml->getNumAttributes();
    ASSERT_GE (n, 3);
    EXPECT_EQ (xml->getAttributeName (n - 3), "preset");
    EXPECT_EQ (xml->getAttributeName (n - 2), "version");
    EXPECT_EQ (xml->getAttributeName (n - 1), "order");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Deep Space Vocal");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.0");
    EXPECT_EQ (xml->getStringAttribute ("order"), reversedOrder);

    // One entry per parameter, in whatever order the tree keeps them.
    ASSERT_EQ (xml->getNumChildElements(), 143);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.addIfNotAlreadyThere (child->getStringAttribute ("id"));
    }
    for (const auto& spec : veltra::getParamSpecs())
        EXPECT_TRUE (ids.contains (spec.id)) << spec.id;
    EXPECT_EQ (ids.size(), 143);
}

// Only the state's own root attributes are kept, and saved back last, in their order: others would stay in
// every later state of the project. (Fifty thousand of them under a few names: as many different names are
// refused outright.)
TEST (PluginState, OnlyTheStatesOwnRootAttributesAreKept)
{
    juce::MemoryOutputStream many;
    for (int i = 0; i < 50000; ++i)
        many << "x" << (i % 20) << "=\"1\" ";
    for (const auto& extra : { juce::String ("extra=\"dropped\""), many.toString() })
    {
        VeltraProcessor proc;
        restore (proc, blockFromText (stateText ("<PARAM id=\"m_vol\" value=\"-3\"/>",
                                                 "order=\"noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat\" " + extra
                                                     + " version=\"0.9\" preset=\"Old\"")));
        EXPECT_NEAR (proc.getParam ("m_vol"), -3.0f, 1e-6f);
        EXPECT_EQ (proc.apvts.state.getNumProperties(), 3);
        juce::MemoryBlock block;
        proc.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "preset");
        EXPECT_EQ (xml->getAttributeName (1), "version");
        EXPECT_EQ (xml->getAttributeName (2), "order");
        EXPECT_EQ (xml->getStringAttribute ("preset"), "Old");
        EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.0");
        EXPECT_EQ (xml->getStringAttribute ("order"), reversedOrder);
    }
}

TEST (PluginState, RoundTripIntoANewInstance)
{
    juce::MemoryBlock block;
    Snapshot saved;
    {
        VeltraProcessor proc;
        proc.presets.loadFactoryPreset (6);
        proc.setParam ("rev_decay", 13.3f);
        proc.setParam ("m_bypass", 1.0f);
        proc.setParam ("dly_note", 11.0f);
        proc.setChainOrderFromString (reversedOrder);
        proc.getStateInformation (block);
        saved = snapshotOf (proc);
    }
    VeltraProcessor other;
    restore (other, block);
    auto restored = snapshotOf (other);
    EXPECT_EQ (restored.name, "Gate Trance");
    EXPECT_EQ (restored.order, reversedOrder);
    EXPECT_FALSE (restored.canUndo);
    ASSERT_EQ (restored.values.size(), saved.values.size());
    for (size_t i = 0; i < saved.values.size(); ++i)
        EXPECT_NEAR (restored.values[i], saved.values[i], 1e-5f * std::max (1.0f, std::abs (saved.values[i])))
            << veltra::getParamSpecs()[i].id;

    // A second save of the restored state holds every value, not only the ones that changed.
    juce::MemoryBlock again;
    other.getStateInformation (again);
    auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
}

// The state of every program, a few knobs turned and the chain reordered, reads back as it was saved.
TEST (PluginState, EveryProgramEditedReadsBack)
{
    VeltraProcessor proc, other;
    for (int program = 0; program < proc.getNumPrograms(); ++program)
    {
        proc.setCurrentProgram (program);
        proc.setParam ("m_vol", -1.5f - (float) program);
        proc.setParam ("dly_mix", 0.05f * (float) program);
        proc.setChainOrderFromString (program % 2 == 1 ? reversedOrder : defaultOrder);
        juce::MemoryBlock block;
        proc.getStateInformation (block);
        restore (other, block);
        const auto saved = snapshotOf (proc), restored = snapshotOf (other);
        EXPECT_EQ (restored.name, saved.name) << program;
        EXPECT_EQ (restored.order, saved.order) << program;
        ASSERT_EQ (restored.values.size(), saved.values.size());
        for (size_t i = 0; i < saved.values.size(); ++i)
            EXPECT_NEAR (restored.values[i], saved.values[i], 1e-5f * std::max (1.0f, std::abs (saved.values[i])))
                << program << " " << veltra::getParamSpecs()[i].id;
    }
}

TEST (PluginState, RestoreClearsTheUndoHistoryButLeavesAb)
{
    VeltraProcessor proc;
    juce::MemoryBlock block;
    proc.getStateInformation (block);
    proc.switchAbSlot (1);
    proc.setParam ("sat_drive", 0.9f);
    ASSERT_TRUE (proc.undoManager.canUndo());
    restore (proc, block);
    EXPECT_FALSE (proc.undoManager.canUndo());
    EXPECT_EQ (proc.abSlot, 1);
    EXPECT_TRUE (proc.abStates[0].isValid());
    EXPECT_FALSE (proc.abStates[1].isValid());
}

TEST (PluginState, RootTagIgnoresCase)
{
    VeltraProcessor proc;
    restore (proc, blockFromText (stateText ("<PARAM id=\"m_vol\" value=\"-3\"/>", "preset=\"Lower\"", "veltra")));
    EXPECT_NEAR (proc.getParam ("m_vol"), -3.0f, 1e-6f);
    EXPECT_EQ (proc.presets.currentPresetName, "Lower");
}

// Text of every well-formed kind loads as the characters it is; a byte that is not part of well-formed
// UTF-8 anywhere in the text, or a reference to what is no character, refuses the whole state.
TEST (PluginState, TextIsStrictUtf8)
{
    struct Case
    {
        const char* what;
        std::string name;     // the bytes of the preset attribute, as they stand in the text
        const char* decoded;  // the name as restored (UTF-8), or nullptr when the state is refused
    };
    const Case cases[] = {
        { "two bytes, lowest", "\xC2\x80", "\xC2\x80" },
        { "two bytes, highest", "\xDF\xBF", "\xDF\xBF" },
        { "three bytes, lowest", "\xE0\xA0\x80", "\xE0\xA0\x80" },
        { "below the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF" },
        { "above the surrogates", "\xEE\x80\x80", "\xEE\x80\x80" },
        { "U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF" },
        { "four bytes, lowest", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80" },
        { "U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF" },
        { "references", "&#1;&#xD7FF;&#xe000;&#x10FFFF;&#1114111;&#000000000065;&#x00000041;&AMP;",
          "\x01\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF" "AA&" },
        { "a lone continuation byte", "sat\xAC" "orb", nullptr },
        { "the last continuation byte", "\xBF", nullptr },
        { "an overlong '<'", "\xC0\xBC", nullptr },
        { "an overlong zero", "\xC0\x80", nullptr },
        { "an overlong of two bytes", "\xC1\xBF", nullptr },
        { "an overlong of three bytes", "\xE0\x9F\xBF", nullptr },
        { "an overlong of four bytes", "\xF0\x8F\xBF\xBF", nullptr },
        { "the first surrogate", "\xED\xA0\x80", nullptr },
        { "the last surrogate", "\xED\xBF\xBF", nullptr },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", nullptr },
        { "a lead byte beyond the last plane", "\xF5\x80\x80\x80", nullptr },
        { "bytes that are never UTF-8", "\xFE\xFF", nullptr },
        { "two bytes cut short", "\xC3", nullptr },
        { "three bytes cut short", "\xE2\x82", nullptr },
        { "four bytes cut short", "\xF0\x9F\x8E", nullptr },
        { "a continuation byte missing in the middle", "\xE2\x28\xA1", nullptr },
        { "a reference to zero", "&#0;", nullptr },
        { "a reference to a surrogate", "&#xD800;", nullptr },
        { "a reference to the last surrogate", "&#57343;", nullptr },
        { "a reference beyond U+10FFFF", "&#x110000;", nullptr },
        { "a decimal reference beyond U+10FFFF", "&#1114112;", nullptr },
        { "nine hexadecimal digits", "&#x000000041;", nullptr },
        { "thirteen decimal digits", "&#0000000000065;", nullptr },
        { "a letter among decimal digits", "&#6a;", nullptr },
        { "a reference without digits", "&#x;", nullptr },
    };
    for (const auto& c : cases)
    {
        VeltraProcessor proc;
        proc.setParam ("sat_drive", 0.9f);
        const auto before = snapshotOf (proc);
        restore (proc, blockFromBytes ("<VELTRA preset=\"" + c.name + "\"><PARAM id=\"m_vol\" value=\"-3\"/></VELTRA>"));
        if (c.decoded != nullptr)
        {
            EXPECT_EQ (proc.presets.currentPresetName, juce::String::fromUTF8 (c.decoded)) << c.what;
            EXPECT_NEAR (proc.getParam ("m_vol"), -3.0f, 1e-6f) << c.what;
        }
        else
        {
            EXPECT_TRUE (snapshotOf (proc) == before) << c.what;
        }
        expectHealthy (proc);
    }
}

// Zero bytes after the text (a length that counts them) are padding; one before more text is not ours.
TEST (PluginState, ZeroBytesOnlyAsPaddingAndAByteOrderMarkAtTheStart)
{
    const std::string text = "<VELTRA preset=\"Padded\"><PARAM id=\"m_vol\" value=\"-3\"/></VELTRA>";
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        { "zero bytes after the text", text + std::string (3, '\0'), true },
        { "a byte-order mark first", "\xEF\xBB\xBF" + text, true },
        { "a zero byte after the root", text + std::string ("\0x", 2), false },
        { "a zero byte inside", std::string (text).replace (7, 1, std::string (1, '\0')), false },
        { "a byte-order mark inside", "<VELTRA \xEF\xBB\xBF" + text.substr (8), false },
    };
    for (const auto& c : cases)
    {
        VeltraProcessor proc;
        restore (proc, blockFromBytes (c.bytes));
        EXPECT_EQ (proc.presets.currentPresetName, c.accepted ? "Padded" : "Deep Space Vocal") << c.what;
    }
}

// A name that is not UTF-8 (a file on Linux may have one) is saved so that it reads back; a restored name is
// kept to a length that any file name fits in.
TEST (PluginState, PresetNamesThatReadBack)
{
    juce::MemoryBlock block;
    {
        VeltraProcessor proc;
        proc.presets.currentPresetName = juce::String::fromUTF8 ("Caf\xE9 \xFF\xC3\xB1", 8);
        proc.getStateInformation (block);
    }
    VeltraProcessor proc;
    restore (proc, block);
    EXPECT_EQ (proc.presets.currentPresetName, juce::String::fromUTF8 ("Caf\xEF\xBF\xBD \xEF\xBF\xBD\xC3\xB1"));

    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xC3\xB1"), 300);
    restore (proc, blockFromText (stateText ("", "preset=\"" + longName + "\"")));
    EXPECT_EQ (proc.presets.currentPresetName, longName.substring (0, 255));
}

TEST (PluginState, WithoutOrderKeepsTheChainAndWithoutPresetIsDefault)
{
    VeltraProcessor proc;
    proc.setChainOrderFromString (reversedOrder);
    restore (proc, blockFromText (stateText ("<PARAM id=\"m_vol\" value=\"-3\"/>", "version=\"1.0.0\"")));
    EXPECT_EQ (proc.getChainOrderString(), reversedOrder);
    EXPECT_EQ (proc.presets.currentPresetName, "Default");
    EXPECT_NEAR (proc.getParam ("m_vol"), -3.0f, 1e-6f);

    restore (proc, blockFromText (stateText ("", "order=\"\"")));
    EXPECT_EQ (proc.getChainOrderString(), reversedOrder);
    restore (proc, blockFromText (stateText ("", "order=\"sat,sat,wrp,dly,rev,nov,flt,mot,foc,noi\"")));
    EXPECT_EQ (proc.getChainOrderString(), reversedOrder);
    restore (proc, blockFromText (stateText ("", juce::String ("order=\"") + defaultOrder + "\"")));
    EXPECT_EQ (proc.getChainOrderString(), defaultOrder);
}

TEST (PluginState, MissingParametersTakeTheirDefaults)
{
    VeltraProcessor proc;   // Deep Space Vocal: orb_on 1, rev_type 3
    restore (proc, blockFromText (stateText ("<PARAM id=\"sat_drive\" value=\"0.5\"/>")));
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.5f, 1e-6f);
    EXPECT_EQ (proc.getParam ("orb_on"), 0.0f);
    EXPECT_EQ (proc.getParam ("rev_type"), 2.0f);
    EXPECT_EQ (proc.presets.currentPresetName, "Test");
}

TEST (PluginState, StoredValuesAreCheckedOneByOne)
{
    struct Case { const char* entry; const char* id; float expected; };
    // Defaults: sat_low 20, m_vol 0, orb_on 0 (Deep Space Vocal sets it to 1), rev_type 2, noi_bits 16.
    const Case cases[] = {
        { "<PARAM id=\"m_vol\" value=\"40\"/>", "m_vol", 12.0f },
        { "<PARAM id=\"m_vol\" value=\"-1e300\"/>", "m_vol", -24.0f },
        { "<PARAM id=\"m_vol\" value=\"1e300\"/>", "m_vol", 12.0f },
        { "<PARAM id=\"sat_low\" value=\"abc\"/>", "sat_low", 20.0f },
        { "<PARAM id=\"m_vol\" value=\"\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"nan\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"NaN\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"-nan\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"inf\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"-inf\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"1e999\"/>", "m_vol", 0.0f },
        // Exponents of many digits, which JUCE's reader would sum into an int that overflows.
        { "<PARAM id=\"m_vol\" value=\"1e99999999999\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"1&#101;99999999999\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"-3e-99999999999\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\" -2.5E+00000000000000000000\"/>", "m_vol", -2.5f },
        { "<PARAM id=\"m_vol\" value=\"-25e-0000000000000000001\"/>", "m_vol", -2.5f },
        { "<PARAM id=\"orb_on\" value=\"inf\"/>", "orb_on", 0.0f },
        { "<PARAM id=\"rev_type\" value=\"2.6\"/>", "rev_type", 3.0f },
        { "<PARAM id=\"rev_type\" value=\"-7\"/>", "rev_type", 0.0f },
        { "<PARAM id=\"noi_bits\" value=\"0x10\"/>", "noi_bits", 4.0f },
        { "<PARAM id=\"nope\" value=\"1\"/><PARAM id=\"m_vol\" value=\"2\"/>", "m_vol", 2.0f },
        { "<param id=\"m_vol\" value=\"2\"/>", "m_vol", 2.0f },
        { "<OTHER id=\"m_vol\" value=\"2\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"M_VOL\" value=\"2\"/>", "m_vol", 0.0f },
        { "<PARAM id=\"m_vol\" value=\"5\"/><PARAM id=\"m_vol\" value=\"nan\"/>", "m_vol", 5.0f },
        { "<PARAM id=\"m_vol\" value=\"2\"><PARAM id=\"m_vol\" value=\"nan\"/></PARAM>", "m_vol", 2.0f },
        { "<PARAM id=\"m_bypass\" value=\"1\"/>", "m_bypass", 1.0f },
    };
    for (const auto& c : cases)
    {
        VeltraProcessor proc;
        restore (proc, blockFromText (stateText (c.entry)));
        EXPECT_NEAR (proc.getParam (c.id), c.expected, 1e-5f) << c.entry;
        EXPECT_EQ (proc.presets.currentPresetName, "Test") << c.entry;
        expectHealthy (proc);
    }
}

// A host may hand a switch or a choice any number between its steps; a restore still leaves every value,
// as the host reads it back, exactly where the state puts it.
TEST (PluginState, RestoreSetsEveryHostValueExactly)
{
    juce::Random random (0x1405);
    for (int round = 0; round < 5; ++round)
    {
        juce::MemoryBlock block;
        {
            VeltraProcessor source;
            for (auto* p : source.getParameters())
                p->setValueNotifyingHost (random.nextFloat());
            source.getStateInformation (block);
        }
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);

        VeltraProcessor proc;
        for (auto* p : proc.getParameters())
            p->setValueNotifyingHost (random.nextFloat());
        restore (proc, block);

        int wrong = 0;
        for (auto* child : xml->getChildIterator())
        {
            auto* param = proc.apvts.getParameter (child->getStringAttribute ("id"));
            ASSERT_NE (param, nullptr);
            const float expected = param->convertTo0to1 ((float) child->getDoubleAttribute ("value"));
            const float actual = param->getValue();
            const bool exact = dynamic_cast<juce::AudioParameterFloat*> (param) == nullptr;
            if (std::abs (actual - expected) > (exact ? 0.0f : 1.0e-6f))
            {
                ++wrong;
                ADD_FAILURE() << param->paramID << ": " << actual << " instead of " << expected << ", round " << round;
            }
        }
        EXPECT_EQ (wrong, 0) << "round " << round;
    }
}

namespace
{
// Records the values that the processor reports to its listeners (as JUCE's VST3 client listens), with room
// made beforehand, so that recording allocates nothing.
struct ReportRecorder : juce::AudioProcessorListener
{
    std::vector<float> values;
    int reports = 0;

    explicit ReportRecorder (int numParams) : values ((size_t) numParams, -1.0f) {}

    void clear()
    {
        std::fill (values.begin(), values.end(), -1.0f);
        reports = 0;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        ++reports;
        if (index >= 0 && index < (int) values.size())
            values[(size_t) index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

// After a restore the next block, bypassed by the host or not, reports every parameter once with its restored
// value, allocating nothing; later blocks report nothing.
TEST (PluginState, NextBlockAfterARestoreReportsEveryValueOnce)
{
    juce::MemoryBlock block;
    {
        VeltraProcessor source;
        source.presets.loadFactoryPreset (5);
        source.setParam ("sat_drive", 0.9f);
        source.setParam ("m_vol", -6.0f);
        source.getStateInformation (block);
    }

    for (const bool hostBypass : { false, true })
    {
        VeltraProcessor proc;
        proc.prepareToPlay (48000.0, 256);
        const int numParams = proc.getParameters().size();
        ReportRecorder recorder (numParams);
        proc.addListener (&recorder);
        proc.setCurrentProgram (9);
        restore (proc, block);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto runBlock = [&]
        {
            buffer.clear();
            recorder.clear();
            CountAllocations allocations;
            if (hostBypass)
                proc.processBlockBypassed (buffer, midi);
            else
                proc.processBlock (buffer, midi);
            return allocations.count();
        };

        EXPECT_EQ (runBlock(), 0) << "bypassed " << hostBypass;
        EXPECT_EQ (recorder.reports, numParams) << "bypassed " << hostBypass;
        for (int i = 0; i < numParams; ++i)
            EXPECT_EQ (recorder.values[(size_t) i], proc.getParameters()[i]->getValue()) << i;
        EXPECT_NEAR (proc.getParam ("sat_drive"), 0.9f, 1.0e-6f);
        EXPECT_NEAR (proc.getParam ("m_vol"), -6.0f, 1.0e-6f);

        EXPECT_EQ (runBlock(), 0);
        EXPECT_EQ (recorder.reports, 0) << "bypassed " << hostBypass;
        proc.removeListener (&recorder);
    }
}

// A later version may write many more elements, side by side or nested a little: the known parameters
// load, whatever else the state holds.
TEST (PluginState, StatesWithManyOtherElementsLoad)
{
    juce::MemoryBlock saved;
    std::vector<float> expected;
    {
        VeltraProcessor source;
        source.presets.loadFactoryPreset (2);
        source.setParam ("m_vol", -4.5f);
        source.getStateInformation (saved);
        expected = snapshotOf (source).values;
    }
    const auto savedText = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    ASSERT_TRUE (savedText.endsWith ("</VELTRA>"));

    struct Case
    {
        const char* what;
        juce::String extra;
    };
    const Case cases[] = {
        { "5000 unknown elements", juce::String::repeatedString ("<FUTURE id=\"x\" value=\"1\"/>", 5000) },
        { "5000 unknown parameters", juce::String::repeatedString ("<PARAM id=\"new_thing\" value=\"0.5\"/>", 5000) },
        { "elements with text, comments and character data",
          juce::String::repeatedString ("<NOTE lang=\"es\">a &amp; b &lt;c&gt; &#233;&#xE9;<!-- - --><![CDATA[<x>]]></NOTE>", 2000) },
        { "1024 references in one value", "<NOTE text=\"" + juce::String::repeatedString ("&#241;", 1024) + "\"/>" },
        { "nested 60 deep", juce::String::repeatedString ("<LEVEL>", 60) + juce::String::repeatedString ("</LEVEL>", 60) },
    };
    for (const auto& c : cases)
    {
        VeltraProcessor proc;
        restore (proc, blockFromText (savedText.dropLastCharacters (9) + c.extra + "</VELTRA>"));
        const auto restored = snapshotOf (proc);
        EXPECT_EQ (restored.name, "Ping-Pong Trap") << c.what;
        ASSERT_EQ (restored.values.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (restored.values[i], expected[i], 1e-5f * std::max (1.0f, std::abs (expected[i])))
                << c.what << ": " << veltra::getParamSpecs()[i].id;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Blocks that are not our state

TEST (PluginStateBadInput, RejectedBlocksChangeNothing)
{
    VeltraProcessor reference;
    reference.setChainOrderFromString (reversedOrder);
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);
    const auto* v = static_cast<const char*> (valid.getData());
    const int size = (int) valid.getSize();

    auto withHead = [] (juce::uint32 mark, juce::int32 length, const juce::String& text)
    {
        juce::MemoryBlock b;
        juce::MemoryOutputStream out (b, false);
        out.writeInt ((int) mark);
        out.writeInt (length);
        out << text;
        out.flush();
        return b;
    };

    struct Case { const char* what; juce::MemoryBlock block; };
    std::vector<Case> cases = {
        { "empty", {} },
        { "one byte", juce::MemoryBlock ("V", 1) },
        { "head only", juce::MemoryBlock (v, 8) },
        { "head and nothing", juce::MemoryBlock (v, 7) },
        { "wrong magic", withHead (0x21324357, size - 9, juce::String::fromUTF8 (v + 8, size - 9)) },
        { "big-endian magic", withHead (0x56433221, size - 9, juce::String::fromUTF8 (v + 8, size - 9)) },
        { "length zero", withHead (0x21324356, 0, juce::String::fromUTF8 (v + 8, size - 9)) },
        { "length negative", withHead (0x21324356, -5, juce::String::fromUTF8 (v + 8, size - 9)) },
        { "length cuts the XML", withHead (0x21324356, 100, juce::String::fromUTF8 (v + 8, size - 9)) },
        { "truncated", juce::MemoryBlock (v, (size_t) size / 2) },
        { "truncated mid-head", juce::MemoryBlock (v, 12) },
        { "wrong tag", blockFromText (stateText ("<PARAM id=\"m_vol\" value=\"3\"/>", "preset=\"X\"", "VELTRAX")) },
        { "other plug-in", blockFromText (stateText ("<PARAM id=\"m_vol\" value=\"3\"/>", "preset=\"X\"", "OTHER")) },
        { "not XML", blockFromText ("this is not xml at all") },
        { "unclosed root", blockFromText ("<VELTRA preset=\"X\"><PARAM id=\"m_vol\" value=\"3\"/>") },
        { "empty text", blockFromText ("") },
        { "XML text without the head", juce::MemoryBlock (v + 8, (size_t) size - 8) },
    };

    // Nesting deep enough to exhaust the parser's stack, and entity tricks that expand into markup or that the
    // parser reads past a closing tag.
    const auto deepInside = [] (const char* open, int levels)
    {
        return blockFromText ("<VELTRA preset=\"X\"><PARAM id=\"m_vol\" value=\"3\"/>" + juce::String::repeatedString (open, levels)
                              + "</VELTRA>");
    };
    cases.push_back ({ "deep nesting", blockFromText (juce::String::repeatedString ("<VELTRA>", 200000)) });
    cases.push_back ({ "nested 100 000 deep", deepInside ("<a x=\"1\">", 100000) });
    cases.push_back ({ "nested 65 deep", deepInside ("<a>", 64) });
    cases.push_back ({ "entity markup", blockFromText ("<VELTRA>" + juce::String::repeatedString ("&</x>;<a>", 100000)) });
    cases.push_back ({ "entity in an attribute", deepInside ("<a v=\"&</a>;\">", 100) });
    cases.push_back ({ "character reference over a closing tag", deepInside ("&#1</a>;<a>", 100) });
    cases.push_back ({ "unknown entity", deepInside ("&nbsp;", 1) });
    cases.push_back ({ "document type", blockFromText ("<!DOCTYPE VELTRA [<!ENTITY e \"<a><a>\">]><VELTRA preset=\"X\">"
                                                       "<PARAM id=\"m_vol\" value=\"3\"/>&e;</VELTRA>") });
    cases.push_back ({ "space after the tag mark", deepInside ("< a>", 100) });
    // Processing instructions anywhere but the declaration at the start: the reader loops for ever on one
    // followed by text.
    cases.push_back ({ "processing instruction before text", blockFromText ("<VELTRA><?x?>a</VELTRA>") });
    cases.push_back ({ "processing instruction between text", deepInside ("a<?x?>b", 1) });
    cases.push_back ({ "processing instruction, comment, text", deepInside ("<?x?><!-- c -->\r\n a", 1) });
    cases.push_back ({ "processing instruction before a tag", deepInside ("<?x?>", 1) });
    cases.push_back ({ "processing instruction before the root", blockFromText ("<?xml version=\"1.0\"?><?x?>" + stateText ("<PARAM id=\"m_vol\" value=\"3\"/>").fromFirstOccurrenceOf ("?>", false, false)) });
    cases.push_back ({ "declaration after white space and a comment", blockFromText ("<!-- c --><?xml version=\"1.0\"?><VELTRA preset=\"X\"><PARAM id=\"m_vol\" value=\"3\"/></VELTRA>") });
    // What the reader reads in other ways than it looks: unquoted values, names beyond ASCII (read by the
    // locale), white space it alone skips, comments inside a tag, text before the root.
    cases.push_back ({ "unquoted attribute", deepInside ("<a v=1>", 1) });
    cases.push_back ({ "name beyond ASCII", deepInside ("<P\xC3\x81RAM id=\"m_vol\" value=\"3\"/>", 1) });
    cases.push_back ({ "form feed in a tag", deepInside ("<a\fb=\"1\"/>", 1) });
    cases.push_back ({ "comment inside a tag", deepInside ("<a <!-- c --> b=\"1\"/>", 1) });
    cases.push_back ({ "text before the root", blockFromText ("x<VELTRA preset=\"X\"><PARAM id=\"m_vol\" value=\"3\"/></VELTRA>") });
    cases.push_back ({ "unterminated comment", deepInside ("<!-- c", 1) });
    cases.push_back ({ "unterminated character data", deepInside ("<![CDATA[ c", 1) });
    cases.push_back ({ "1025 references in one value", deepInside (("<a v=\"" + juce::String::repeatedString ("&amp;", 1025) + "\"/>").toRawUTF8(), 1) });
    cases.push_back ({ "over a megabyte", deepInside (juce::String::repeatedString ("<!-- c -->", 110000).toRawUTF8(), 1) });
    // A megabyte of names all different, which JUCE's reader would take seconds over.
    for (const auto kind : { veltra::test::NameFlood::elements, veltra::test::NameFlood::attributes })
    {
        const auto text = veltra::test::nameFloodText ("VELTRA", "preset=\"X\"", kind, 's', 1 << 20);
        EXPECT_GT (text.size(), 1000000u);
        cases.push_back ({ kind == veltra::test::NameFlood::elements ? "element names all different" : "attribute names all different",
                           blockFromBytes (text) });
    }
    // We write states as UTF-8 only, and a host hands them back as they were.
    const auto utf16 = veltra::test::utf16Bytes (veltra::test::utf16Units (juce::String::fromUTF8 (v + 8, size - 9)), false);
    cases.push_back ({ "UTF-16", blockFromBytes (std::string (static_cast<const char*> (utf16.getData()), utf16.getSize())) });

    for (const auto& c : cases)
    {
        VeltraProcessor proc;
        proc.setChainOrderFromString (defaultOrder);
        proc.setParam ("sat_drive", 0.9f);
        const auto before = snapshotOf (proc);
        proc.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_TRUE (snapshotOf (proc) == before) << c.what;
        expectHealthy (proc);
    }

    VeltraProcessor proc;
    const auto before = snapshotOf (proc);
    proc.setStateInformation (nullptr, 100);
    proc.setStateInformation (nullptr, 0);
    proc.setStateInformation (v, -1);
    proc.setStateInformation (v, 8);
    EXPECT_TRUE (snapshotOf (proc) == before);
}

// The order's text is split on its bytes, whatever they are (JUCE's tokeniser once copied a negative size
// on a token that began with 0xAC): anything but a prefix with ASCII white space around it matches nothing.
TEST (PluginStateBadInput, OrderTextIsSplitOnItsBytes)
{
    struct Case
    {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        { "sat\xAC" "orb,wrp,dly,rev,nov,flt,mot,foc,noi", false },
        { "\xAC" "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi", false },
        { "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi\xAC", false },
        { "sat,\xC0\xAC" "orb,wrp,dly,rev,nov,flt,mot,foc,noi", false },
        { "\xF4sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi", false },
        { "\xC2\xA0noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat", false },
        { "\tnoi\r\n,\vfoc\f, mot ,flt,nov,rev,dly,wrp,orb,sat", true },
    };
    for (const auto& c : cases)
    {
        VeltraProcessor proc;
        proc.setChainOrderFromString (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()));
        EXPECT_EQ (proc.getChainOrderString(), c.accepted ? reversedOrder : defaultOrder) << c.text;
    }
}

TEST (PluginStateBadInput, EveryTruncationOfAValidState)
{
    VeltraProcessor reference;
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);

    VeltraProcessor proc;
    for (size_t n = 0; n < valid.getSize(); n += 37)
    {
        juce::MemoryBlock cut (valid.getData(), n);
        proc.setStateInformation (cut.getData(), (int) cut.getSize());
        expectHealthy (proc);
    }
}

TEST (PluginStateBadInput, SeededRandomBlocks)
{
    VeltraProcessor reference;
    reference.setParam ("m_vol", 5.0f);
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);
    const auto* v = static_cast<const uint8_t*> (valid.getData());

    juce::Random random (0x5EED);
    VeltraProcessor proc;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock block;
        const int kind = round % 3;
        if (kind == 0)
        {
            // Pure noise: never our head, so never applied.
            block.setSize ((size_t) random.nextInt (600));
            random.fillBitsRandomly (block.getData(), block.getSize());
            if (block.getSize() >= 4 && std::memcmp (block.getData(), v, 4) == 0)
                static_cast<uint8_t*> (block.getData())[0] ^= 1;
        }
        else if (kind == 1)
        {
            // Our head with a random length and random bytes after it.
            const int payload = random.nextInt (400);
            block.setSize ((size_t) payload + 8);
            random.fillBitsRandomly (block.getData(), block.getSize());
            std::memcpy (block.getData(), v, 4);
        }
        else
        {
            // A real state with a few bytes flipped, cut short or not.
            block = valid;
            auto* b = static_cast<uint8_t*> (block.getData());
            for (int k = random.nextInt (6) + 1; --k >= 0;)
                b[random.nextInt ((int) block.getSize())] = (uint8_t) random.nextInt (256);
            if (random.nextBool())
                block.setSize ((size_t) random.nextInt ((int) block.getSize()) + 1);
        }

        const auto before = snapshotOf (proc);
        proc.setStateInformation (block.getData(), (int) block.getSize());
        if (kind == 0)
        {
            ASSERT_TRUE (snapshotOf (proc) == before) << "round " << round;
        }

        for (const auto& spec : veltra::getParamSpecs())
        {
            const float value = proc.getParam (spec.id);
            ASSERT_TRUE (std::isfinite (value) && value >= spec.minValue && value <= spec.maxValue)
                << "round " << round << " " << spec.id;
        }
        if (round % 250 == 0)
            expectHealthy (proc);
    }
    expectHealthy (proc);
}

// ---------------------------------------------------------------------------------------------------------
// A/B compare

TEST (AbCompare, Sequence)
{
    VeltraProcessor proc;
    proc.setParam ("sat_drive", 0.6f);
    ASSERT_TRUE (proc.undoManager.canUndo());
    const auto a = snapshotOf (proc);

    // First switch to B: nothing changes, the history included.
    proc.switchAbSlot (1);
    EXPECT_EQ (proc.abSlot, 1);
    EXPECT_TRUE (snapshotOf (proc) == a);
    EXPECT_TRUE (proc.abStates[0].isValid());
    EXPECT_FALSE (proc.abStates[1].isValid());
    EXPECT_EQ (proc.abOrders[0], defaultOrder);

    // Edit B.
    proc.setParam ("sat_drive", 0.1f);
    proc.setParam ("m_vol", -9.0f);
    proc.setChainOrderFromString (reversedOrder);
    const auto b = snapshotOf (proc);

    proc.switchAbSlot (0);
    EXPECT_EQ (proc.abSlot, 0);
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.6f, 1e-6f);
    EXPECT_NEAR (proc.getParam ("m_vol"), 0.0f, 1e-6f);
    EXPECT_EQ (proc.getChainOrderString(), defaultOrder);
    EXPECT_FALSE (proc.undoManager.canUndo());
    auto backAtA = snapshotOf (proc);
    backAtA.canUndo = a.canUndo;
    EXPECT_TRUE (backAtA == a);

    proc.switchAbSlot (1);
    auto backAtB = snapshotOf (proc);
    EXPECT_FALSE (backAtB.canUndo);
    backAtB.canUndo = b.canUndo;
    EXPECT_TRUE (backAtB == b);
    EXPECT_EQ (proc.getChainOrderString(), reversedOrder);
}

TEST (AbCompare, SameSlotAndClamping)
{
    VeltraProcessor proc;
    proc.setParam ("sat_drive", 0.6f);
    proc.switchAbSlot (0);
    proc.switchAbSlot (-3);
    EXPECT_EQ (proc.abSlot, 0);
    EXPECT_FALSE (proc.abStates[0].isValid());
    EXPECT_TRUE (proc.undoManager.canUndo());

    proc.switchAbSlot (7);
    EXPECT_EQ (proc.abSlot, 1);
    proc.switchAbSlot (1);
    EXPECT_FALSE (proc.abStates[1].isValid());
}

TEST (AbCompare, PresetNameIsNotPartOfASlot)
{
    VeltraProcessor proc;
    proc.switchAbSlot (1);
    proc.presets.loadFactoryPreset (3);
    proc.switchAbSlot (0);
    EXPECT_EQ (proc.presets.currentPresetName, "Lo-Fi Nocturno");
    EXPECT_EQ (proc.getParam ("noi_on"), 0.0f);   // A is Deep Space Vocal's settings
    proc.switchAbSlot (1);
    EXPECT_EQ (proc.getParam ("noi_on"), 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// The preset-file hooks

TEST (PresetHooks, WriteAndReadTheChainOrder)
{
    VeltraProcessor proc;
    ASSERT_TRUE (proc.presets.writeExtra != nullptr);
    ASSERT_TRUE (proc.presets.readExtra != nullptr);

    proc.setChainOrderFromString (reversedOrder);
    juce::XmlElement root ("QELPRESET");
    proc.presets.writeExtra (root);
    EXPECT_EQ (root.getStringAttribute ("order"), reversedOrder);

    struct Case { const char* order; const char* expected; };
    const Case cases[] = {
        { defaultOrder, defaultOrder },
        { nullptr, reversedOrder },
        { "", reversedOrder },
        { "sat,orb", reversedOrder },
        { "SAT,orb,wrp,dly,rev,nov,flt,mot,foc,noi", reversedOrder },
        { " noi , foc,mot,flt,nov,rev,dly,wrp,orb,sat ", reversedOrder },
    };
    for (const auto& c : cases)
    {
        proc.setChainOrderFromString (reversedOrder);
        juce::XmlElement read ("QELPRESET");
        if (c.order != nullptr)
            read.setAttribute ("order", c.order);
        if (juce::String (c.order) == defaultOrder)
            proc.setChainOrderFromString (reversedOrder);
        proc.presets.readExtra (read);
        EXPECT_EQ (proc.getChainOrderString(), c.expected) << (c.order != nullptr ? c.order : "(none)");
    }
}
