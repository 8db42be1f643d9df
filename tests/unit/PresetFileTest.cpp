#include "NameFloods.h"
#include "NotFiles.h"
#include "Utf16Bytes.h"
#include "processor/VeltraProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
const char* const defaultOrder = "sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi";
const char* const reversedOrder = "noi,foc,mot,flt,nov,rev,dly,wrp,orb,sat";

juce::File presetsFolder()
{
    return veltra::getPresetsFolder();
}

juce::StringArray userFileNames()
{
    juce::StringArray names;
    for (const auto& f : veltra::getUserPresetFiles())
        names.add (f.getFileName());
    return names;
}

std::vector<float> valuesOf (VeltraProcessor& proc)
{
    std::vector<float> values;
    for (const auto& spec : veltra::getParamSpecs())
        values.push_back (proc.getParam (spec.id));
    return values;
}

void expectAllOnRange (VeltraProcessor& proc)
{
    for (const auto& spec : veltra::getParamSpecs())
    {
        const float v = proc.getParam (spec.id);
        EXPECT_TRUE (std::isfinite (v) && v >= spec.minValue && v <= spec.maxValue) << spec.id << " " << v;
    }
}

juce::File writeFile (const juce::String& name, const juce::String& text)
{
    auto f = presetsFolder().getChildFile (name);
    EXPECT_TRUE (f.replaceWithText (text));
    return f;
}

juce::String presetText (const juce::String& children, const juce::String& rootAttributes = "product=\"VELTRA NIMBO\"",
                         const juce::String& tag = "QELPRESET")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + tag + " " + rootAttributes + ">\r\n" + children + "</"
           + tag + ">\r\n";
}

// Each test starts with an empty presets folder under the test HOME.
class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& f : presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            f.deleteRecursively();
    }

    VeltraProcessor proc;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Folders

TEST (UserFolders, LiveUnderTheDocumentsFolderOfHome)
{
    const char* home = std::getenv ("HOME");
    ASSERT_NE (home, nullptr);
    const auto documents = juce::File (juce::String (juce::CharPointer_UTF8 (home))).getChildFile ("Documents");
    EXPECT_EQ (veltra::getDocumentsFolder(), documents);

    EXPECT_EQ (veltra::getBrandFolder(), documents.getChildFile ("ORVENHAUS/QEL"));
    EXPECT_EQ (veltra::getProductFolder(), documents.getChildFile ("ORVENHAUS/VELTRA-NIMBO"));
    EXPECT_EQ (veltra::getPresetsFolder(), documents.getChildFile ("ORVENHAUS/VELTRA-NIMBO/Presets"));
    EXPECT_TRUE (veltra::getBrandFolder().isDirectory());
    EXPECT_TRUE (veltra::getProductFolder().isDirectory());
    EXPECT_TRUE (veltra::getPresetsFolder().isDirectory());

    // Taken away, it comes back on the next call.
    veltra::getPresetsFolder().deleteRecursively();
    EXPECT_TRUE (veltra::getPresetsFolder().isDirectory());
}

// ---------------------------------------------------------------------------------------------------------
// Saving

TEST_F (PresetFiles, SavedTextForDefaults)
{
    proc.presets.loadFactoryPreset (0);
    ASSERT_TRUE (veltra::savePresetFile (proc.presets, "Known"));
    EXPECT_EQ (proc.presets.currentPresetName, "Known");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetsFolder().getChildFile ("Known.qelp").loadFileAsData (bytes));
    const auto text = bytes.toString();

    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "\r\n"
                              "<QELPRESET product=\"VELTRA NIMBO\" order=\"sat,orb,wrp,dly,rev,nov,flt,mot,foc,noi\">\r\n"
                              "  <P id=\"sat_on\" v=\"1.0\"/>\r\n"
                              "  <P id=\"sat_type\" v=\"0.0\"/>\r\n"
                              "  <P id=\"sat_drive\" v=\"0.2199999988079071\"/>\r\n"
                              "  <P id=\"sat_bias\" v=\"0.2000000029802322\"/>\r\n"
                              "  <P id=\"sat_tone\" v=\"0.0\"/>\r\n"
                              "  <P id=\"sat_out\" v=\"0.0\"/>\r\n"
                              "  <P id=\"sat_mix\" v=\"1.0\"/>\r\n"
                              "  <P id=\"sat_low\" v=\"20.0\"/>\r\n"
                              "  <P id=\"sat_high\" v=\"20000.0\"/>\r\n";
    const juce::String tail = "  <P id=\"m_high\" v=\"0.0\"/>\r\n"
                              "  <P id=\"m_vol\" v=\"0.0\"/>\r\n"
                              "</QELPRESET>\r\n";
    EXPECT_TRUE (text.startsWith (head)) << text.substring (0, 600);
    EXPECT_TRUE (text.endsWith (tail)) << text.substring (text.length() - 200);
    EXPECT_FALSE (text.contains ("m_bypass"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));   // CRLF only

    // One line per parameter but the bypass, in table order.
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray ids;
    for (const auto& line : lines)
        if (line.startsWith ("  <P id=\""))
            ids.add (line.fromFirstOccurrenceOf ("id=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    ASSERT_EQ (ids.size(), 142);
    int i = 0;
    for (const auto& spec : veltra::getParamSpecs())
        if (juce::String (spec.id) != "m_bypass")
        {
            EXPECT_EQ (ids[i++], spec.id);
        }

    EXPECT_EQ (userFileNames(), juce::StringArray ("Known.qelp"));   // no temporary file left behind
}

TEST_F (PresetFiles, SavedValuesAreTheCurrentOnesAndTheOrder)
{
    proc.setParam ("m_vol", 12.0f);
    proc.setParam ("rev_type", 1.0f);
    proc.setParam ("m_bypass", 1.0f);
    proc.setChainOrderFromString (reversedOrder);
    ASSERT_TRUE (veltra::savePresetFile (proc.presets, "Values"));

    auto xml = juce::parseXML (presetsFolder().getChildFile ("Values.qelp"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getAttributeName (0), "product");
    EXPECT_EQ (xml->getAttributeName (1), "order");
    EXPECT_EQ (xml->getStringAttribute ("order"), reversedOrder);
    auto valueOf = [&] (const char* id)
    {
        for (auto* p : xml->getChildIterator())
            if (p->getStringAttribute ("id") == id)
                return p->getStringAttribute ("v");
        return juce::String ("(none)");
    };
    EXPECT_EQ (valueOf ("m_vol"), "12.0");
    EXPECT_EQ (valueOf ("rev_type"), "1.0");
    EXPECT_EQ (valueOf ("m_bypass"), "(none)");
}

TEST_F (PresetFiles, TypedNameIsTrimmedAndMadeLegal)
{
    struct Case { const char* typed; const char* name; };
    const Case cases[] = {
        { "  Intro: Vox?  ", "Intro Vox" },
        { "a/b\\c", "abc" },
        { "\"Quoted\" #1 @home, ok; <x>*^|", "Quoted 1 home ok x" },
        { "~tilde", "~tilde" },
        { "My.Preset", "My.Preset" },
        { "Año ñandú", "Año ñandú" },
    };
    for (const auto& c : cases)
    {
        SetUp();
        const juce::String typed = juce::CharPointer_UTF8 (c.typed);
        const juce::String name = juce::CharPointer_UTF8 (c.name);
        ASSERT_TRUE (veltra::savePresetFile (proc.presets, typed)) << c.typed;
        EXPECT_EQ (proc.presets.currentPresetName, name);
        EXPECT_EQ (userFileNames(), juce::StringArray (name + ".qelp")) << c.typed;

        // Loading the file gives back the same name.
        proc.presets.currentPresetName = "x";
        ASSERT_TRUE (proc.presets.loadPresetFile (veltra::getUserPresetFiles()[0]));
        EXPECT_EQ (proc.presets.currentPresetName, name);
    }
}

// A name is saved exactly as it stands or not at all. Up to 128 characters and as many bytes as leave the
// temporary file beside the target a name of 255 bytes; a longer one is refused rather than cut, so two long
// names that begin alike never overwrite one file.
TEST_F (PresetFiles, NamesAreSavedAsTheyStandOrRefused)
{
    const auto x = [] (int n) { return juce::String::repeatedString ("x", n); };
    const auto three = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x81\x82"), n); };
    const auto four = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xa4"), n); };
    struct Case { juce::String typed, saved; };   // saved empty: refused
    const Case cases[] = {
        { x (128), x (128) },
        { "  " + x (128) + "?  ", x (128) },          // trimmed and made legal first
        { x (129), "" },
        { x (300), "" },
        { three (79), three (79) },                   // 237 bytes
        { three (80), "" },
        { four (59), four (59) },                     // 236 bytes
        { four (60), "" },
        { x (100) + three (45), "" },                 // 235 bytes but 145 characters
    };
    for (const auto& c : cases)
    {
        SetUp();
        proc.presets.currentPresetName = "Before";
        const bool saved = veltra::savePresetFile (proc.presets, c.typed);
        EXPECT_EQ (saved, c.saved.isNotEmpty()) << c.typed.length() << " characters";
        if (c.saved.isEmpty())
        {
            EXPECT_EQ (proc.presets.currentPresetName, "Before");
            EXPECT_TRUE (presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());
            continue;
        }
        EXPECT_EQ (proc.presets.currentPresetName, c.saved);
        EXPECT_EQ (userFileNames(), juce::StringArray (c.saved + ".qelp"));
        proc.presets.currentPresetName = "x";
        ASSERT_TRUE (proc.presets.loadPresetFile (veltra::getUserPresetFiles()[0]));
        EXPECT_EQ (proc.presets.currentPresetName, c.saved);
    }

    // Two names that differ only past the 128th character: neither replaces the file of the first 128.
    SetUp();
    proc.setParam ("m_vol", -3.0f);
    ASSERT_TRUE (veltra::savePresetFile (proc.presets, x (128)));
    proc.setParam ("m_vol", 5.0f);
    EXPECT_FALSE (veltra::savePresetFile (proc.presets, x (128) + "a"));
    EXPECT_FALSE (veltra::savePresetFile (proc.presets, x (128) + "b"));
    ASSERT_TRUE (proc.presets.loadPresetFile (presetsFolder().getChildFile (x (128) + ".qelp")));
    EXPECT_NEAR (proc.getParam ("m_vol"), -3.0f, 1e-6f);
}

TEST_F (PresetFiles, NamesThatReduceToNothingWriteNothing)
{
    for (const char* typed : { "", "   ", "::", " ?? ", "\t\r\n", "\"#@,;:<>*^|?\\/" })
    {
        EXPECT_FALSE (veltra::savePresetFile (proc.presets, typed)) << typed;
        EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
        EXPECT_TRUE (presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());
    }
}

TEST_F (PresetFiles, SavingTwiceOverwrites)
{
    proc.setParam ("sat_drive", 0.1f);
    ASSERT_TRUE (veltra::savePresetFile (proc.presets, "Same"));
    proc.setParam ("sat_drive", 0.8f);
    ASSERT_TRUE (veltra::savePresetFile (proc.presets, "Same"));
    EXPECT_EQ (userFileNames(), juce::StringArray ("Same.qelp"));

    proc.setParam ("sat_drive", 0.3f);
    ASSERT_TRUE (proc.presets.loadPresetFile (presetsFolder().getChildFile ("Same.qelp")));
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.8f, 1e-6f);
}

TEST_F (PresetFiles, FailedWriteChangesNothing)
{
    // A folder where the file should go cannot be replaced by a file.
    presetsFolder().getChildFile ("Blocked.qelp").getChildFile ("inside").create();
    EXPECT_FALSE (veltra::savePresetFile (proc.presets, "Blocked"));
    EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
}

// Saving replaces a preset file only: a folder, a FIFO or a device in its place stays as it was. A link to a
// file is replaced by the saved file, and what it pointed to is never written.
TEST_F (PresetFiles, SavingNeverReplacesWhatIsNoFile)
{
    const auto empty = presetsFolder().getChildFile ("Empty.qelp");
    ASSERT_TRUE (empty.createDirectory());
    EXPECT_FALSE (veltra::savePresetFile (proc.presets, "Empty"));
    EXPECT_TRUE (empty.isDirectory());
    EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");

   #if JUCE_WINDOWS
    // Where the old device names stand for their devices also with an extension (Windows before 11, Wine),
    // NUL.qelp and CON.qelp are devices that seem to exist in every folder: never written, never read.
    for (const char* device : { "NUL", "CON" })
    {
        const auto f = presetsFolder().getChildFile (juce::String (device) + ".qelp");
        if (! f.exists())
            continue;
        EXPECT_FALSE (veltra::savePresetFile (proc.presets, device)) << device;
        EXPECT_FALSE (proc.presets.loadPresetFile (f)) << device;
        EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
    }
    EXPECT_TRUE (userFileNames().isEmpty());
   #else
    using namespace veltra::test;
    const auto fifo = presetsFolder().getChildFile ("Pipe.qelp");
    const auto device = presetsFolder().getChildFile ("Null.qelp");
    const auto linked = presetsFolder().getChildFile ("Linked.qelp");
    ASSERT_TRUE (makeFifo (fifo));
    ASSERT_TRUE (makeLink (device, "/dev/null"));
    const juce::TemporaryFile elsewhere (".qelp");
    ASSERT_TRUE (elsewhere.getFile().replaceWithText (presetText ("<P id=\"m_vol\" v=\"-7\"/>")));
    ASSERT_TRUE (makeLink (linked, elsewhere.getFile().getFullPathName()));

    EXPECT_TRUE (returnsWithoutAWriter (fifo, [&]
    {
        EXPECT_FALSE (veltra::savePresetFile (proc.presets, "Pipe"));
        EXPECT_FALSE (veltra::savePresetFile (proc.presets, "Null"));
        EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");

        EXPECT_TRUE (veltra::savePresetFile (proc.presets, "Linked"));
    }));
    struct stat info;
    EXPECT_TRUE (::lstat (fifo.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
    EXPECT_TRUE (device.isSymbolicLink());
    EXPECT_EQ (device.getLinkedTarget(), juce::File ("/dev/null"));
    EXPECT_FALSE (linked.isSymbolicLink());
    EXPECT_TRUE (linked.loadFileAsString().contains ("<QELPRESET"));
    EXPECT_TRUE (elsewhere.getFile().loadFileAsString().contains ("v=\"-7\""));
   #endif
}

// ---------------------------------------------------------------------------------------------------------
// Loading

TEST_F (PresetFiles, SaveThenLoadRestoresEverythingButBypass)
{
    proc.presets.loadFactoryPreset (7);
    proc.setParam ("rev_decay", 17.0f);
    proc.setChainOrderFromString (reversedOrder);
    ASSERT_TRUE (veltra::savePresetFile (proc.presets, "Mine"));
    const auto saved = valuesOf (proc);

    VeltraProcessor other;
    other.setParam ("m_bypass", 1.0f);
    ASSERT_TRUE (other.presets.loadPresetFile (presetsFolder().getChildFile ("Mine.qelp")));
    EXPECT_EQ (other.presets.currentPresetName, "Mine");
    EXPECT_EQ (other.getChainOrderString(), reversedOrder);
    EXPECT_EQ (other.getParam ("m_bypass"), 1.0f);
    const auto loaded = valuesOf (other);
    for (size_t i = 0; i < saved.size(); ++i)
        if (juce::String (veltra::getParamSpecs()[i].id) != "m_bypass")
        {
            EXPECT_NEAR (loaded[i], saved[i], 1e-5f * std::max (1.0f, std::abs (saved[i]))) << veltra::getParamSpecs()[i].id;
        }
}

// Every factory preset saved as a file reads back as the same settings. Saved again as UTF-16 with its mark,
// as Windows editors save "Unicode" text (here with a comment of characters beyond ASCII added), in either
// byte order, it reads as the same preset.
TEST_F (PresetFiles, FactoryPresetsReadBackAlsoAsUtf16)
{
    const auto copy = presetsFolder().getChildFile ("Copy.qelp");
    const juce::String comment = juce::CharPointer_UTF8 ("<!-- A\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x8E\xA4 -->\r\n<QELPRESET");
    VeltraProcessor other;
    for (int i = 0; i < (int) proc.presets.factoryPresets.size(); ++i)
    {
        proc.presets.loadFactoryPreset (i);
        if (i % 2 == 1)
            proc.setChainOrderFromString (reversedOrder);
        ASSERT_TRUE (veltra::savePresetFile (proc.presets, "Copy"));
        const auto saved = valuesOf (proc);
        juce::MemoryBlock utf8;
        ASSERT_TRUE (copy.loadFileAsData (utf8));
        const auto units = veltra::test::utf16Units (utf8.toString().replace ("<QELPRESET", comment));

        ASSERT_TRUE (other.presets.loadPresetFile (copy)) << i;
        const auto loaded = valuesOf (other);
        for (size_t k = 0; k < saved.size(); ++k)
            EXPECT_NEAR (loaded[k], saved[k], 1e-5f * std::max (1.0f, std::abs (saved[k])))
                << i << " " << veltra::getParamSpecs()[k].id;

        for (const bool bigEndian : { false, true })
        {
            const auto utf16 = veltra::test::utf16Bytes (units, bigEndian);
            ASSERT_TRUE (copy.replaceWithData (utf16.getData(), utf16.getSize()));
            other.presets.loadFactoryPreset (0);
            other.setChainOrderFromString (i % 2 == 1 ? defaultOrder : reversedOrder);
            ASSERT_TRUE (other.presets.loadPresetFile (copy)) << i << (bigEndian ? " big-endian" : " little-endian");
            EXPECT_EQ (valuesOf (other), loaded) << i;
            EXPECT_EQ (other.getChainOrderString(), proc.getChainOrderString()) << i;
            EXPECT_EQ (other.presets.currentPresetName, "Copy");
        }
    }
}

// Loading a file is one undo step of its own, like a factory preset.
TEST_F (PresetFiles, OneUndoTakesBackTheLoadOnly)
{
    {
        VeltraProcessor other;
        other.presets.loadFactoryPreset (3);
        other.setParam ("m_vol", 4.0f);
        ASSERT_TRUE (veltra::savePresetFile (other.presets, "Other"));
    }
    const float vol0 = proc.getParam ("m_vol");
    proc.setParam ("m_vol", -6.0f);
    const auto beforeLoad = valuesOf (proc);

    ASSERT_TRUE (proc.presets.loadPresetFile (presetsFolder().getChildFile ("Other.qelp")));
    ASSERT_NEAR (proc.getParam ("m_vol"), 4.0f, 1e-6f);

    ASSERT_TRUE (proc.undoManager.undo());
    const auto afterUndo = valuesOf (proc);
    for (size_t i = 0; i < beforeLoad.size(); ++i)
        EXPECT_NEAR (afterUndo[i], beforeLoad[i], 1e-5f) << veltra::getParamSpecs()[i].id;

    ASSERT_TRUE (proc.undoManager.undo());
    EXPECT_NEAR (proc.getParam ("m_vol"), vol0, 1e-6f);
    EXPECT_FALSE (proc.undoManager.canUndo());
}

TEST_F (PresetFiles, PartialFileChangesOnlyWhatItNames)
{
    const auto before = valuesOf (proc);
    const auto f = writeFile ("Partial.qelp", presetText ("  <P id=\"sat_drive\" v=\"0.75\"/>\r\n"));
    ASSERT_TRUE (proc.presets.loadPresetFile (f));
    EXPECT_EQ (proc.presets.currentPresetName, "Partial");
    EXPECT_EQ (proc.getChainOrderString(), defaultOrder);
    const auto after = valuesOf (proc);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const juce::String id (veltra::getParamSpecs()[i].id);
        if (id == "sat_drive")
            EXPECT_NEAR (after[i], 0.75f, 1e-6f);
        else
            EXPECT_EQ (after[i], before[i]) << id;
    }

    const auto withOrder = writeFile ("Ordered.qelp", presetText ("  <P id=\"sat_drive\" v=\"0.5\"/>\r\n",
                                                                  juce::String ("order=\"") + reversedOrder + "\""));
    ASSERT_TRUE (proc.presets.loadPresetFile (withOrder));
    EXPECT_EQ (proc.getChainOrderString(), reversedOrder);
}

TEST_F (PresetFiles, RootCaseAndProductAreNotChecked)
{
    const auto lower = writeFile ("lower.qelp", presetText ("<P id=\"m_vol\" v=\"-2\"/>", "product=\"OTHER\"", "qelpreset"));
    ASSERT_TRUE (proc.presets.loadPresetFile (lower));
    EXPECT_NEAR (proc.getParam ("m_vol"), -2.0f, 1e-6f);
    const auto child = writeFile ("child.qelp", presetText ("<p id=\"m_vol\" v=\"-4\"/>", ""));
    ASSERT_TRUE (proc.presets.loadPresetFile (child));
    EXPECT_NEAR (proc.getParam ("m_vol"), -4.0f, 1e-6f);
}

TEST_F (PresetFiles, BypassInAFileIsIgnored)
{
    for (float bypass : { 0.0f, 1.0f })
    {
        proc.setParam ("m_bypass", bypass);
        const auto f = writeFile ("Bypass.qelp", presetText ("<P id=\"m_bypass\" v=\"" + juce::String (1.0f - bypass)
                                                             + "\"/><P id=\"m_vol\" v=\"1\"/>"));
        ASSERT_TRUE (proc.presets.loadPresetFile (f));
        EXPECT_EQ (proc.getParam ("m_bypass"), bypass);
        EXPECT_NEAR (proc.getParam ("m_vol"), 1.0f, 1e-6f);
    }
}

TEST_F (PresetFiles, StoredValuesAreCheckedOneByOne)
{
    struct Case { const char* entry; const char* id; float expected; };
    // Before each case m_vol is -5, sat_low 100, orb_on 1, rev_type 3.
    const Case cases[] = {
        { "<P id=\"m_vol\" v=\"40\"/>", "m_vol", 12.0f },
        { "<P id=\"m_vol\" v=\"-1e300\"/>", "m_vol", -24.0f },
        { "<P id=\"sat_low\"/>", "sat_low", 20.0f },            // missing: 0, clamped
        { "<P id=\"sat_low\" v=\"abc\"/>", "sat_low", 20.0f },  // not a number: 0, clamped
        { "<P id=\"m_vol\" v=\"nan\"/>", "m_vol", -5.0f },      // skipped
        { "<P id=\"m_vol\" v=\"NAN\"/>", "m_vol", -5.0f },
        { "<P id=\"m_vol\" v=\"inf\"/>", "m_vol", -5.0f },
        { "<P id=\"m_vol\" v=\"-inf\"/>", "m_vol", -5.0f },
        { "<P id=\"m_vol\" v=\"1e999\"/>", "m_vol", -5.0f },
        { "<P id=\"orb_on\" v=\"nan\"/>", "orb_on", 1.0f },
        { "<P id=\"orb_on\" v=\"0.2\"/>", "orb_on", 0.0f },
        { "<P id=\"rev_type\" v=\"1.5\"/>", "rev_type", 2.0f },
        { "<P id=\"rev_type\" v=\"99\"/>", "rev_type", 3.0f },
        { "<P id=\"nope\" v=\"1\"/>", "m_vol", -5.0f },
        { "<P v=\"1\"/>", "m_vol", -5.0f },
        { "<P id=\"M_VOL\" v=\"1\"/>", "m_vol", -5.0f },
        { "<Q id=\"m_vol\" v=\"1\"/>", "m_vol", -5.0f },
        { "<P id=\"m_vol\" v=\"3\"><P id=\"m_vol\" v=\"6\"/></P>", "m_vol", 3.0f },
        { "<P id=\"m_vol\" v=\"2\"/><P id=\"m_vol\" v=\"nan\"/>", "m_vol", 2.0f },
    };
    for (const auto& c : cases)
    {
        proc.setParam ("m_vol", -5.0f);
        proc.setParam ("sat_low", 100.0f);
        proc.setParam ("orb_on", 1.0f);
        proc.setParam ("rev_type", 3.0f);
        const auto f = writeFile ("Case.qelp", presetText (c.entry));
        ASSERT_TRUE (proc.presets.loadPresetFile (f)) << c.entry;
        EXPECT_NEAR (proc.getParam (c.id), c.expected, 1e-5f) << c.entry;
        expectAllOnRange (proc);
    }
}

TEST_F (PresetFiles, FilesThatAreNotPresetsChangeNothing)
{
    juce::Random random (0xF11E);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    const auto deep = juce::String::repeatedString ("<QELPRESET>", 200000);
    const auto entities = "<QELPRESET>" + juce::String::repeatedString ("&</x>;<a>", 100000);

    // A megabyte of names all different, which JUCE's reader would take seconds over.
    using veltra::test::NameFlood;
    const auto flood = [] (NameFlood kind)
    {
        const auto text = veltra::test::nameFloodText ("QELPRESET", "product=\"VELTRA NIMBO\"", kind, 'p', 1 << 20);
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    };
    const auto elementNames = flood (NameFlood::elements), attributeNames = flood (NameFlood::attributes);
    ASSERT_GT (elementNames.length(), 1000000);
    ASSERT_LE (elementNames.length(), 1 << 20);
    ASSERT_GT (attributeNames.length(), 1000000);
    ASSERT_LE (attributeNames.length(), 1 << 20);

    // A preset file saved again as UTF-16, then broken.
    const auto units = veltra::test::utf16Units (presetText ("<P id=\"sat_drive\" v=\"0.9\"/>"));
    const auto brokenUtf16 = [&] (std::vector<juce::uint16> inserted, size_t bytesCut = 0)
    {
        auto broken = units;
        broken.insert (broken.begin() + 60, inserted.begin(), inserted.end());
        auto bytes = veltra::test::utf16Bytes (broken, false);
        bytes.setSize (bytes.getSize() - bytesCut);
        return bytes;
    };

    struct Case { const char* what; juce::MemoryBlock bytes; };
    auto textCase = [] (const char* what, const juce::String& text)
    {
        return Case { what, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) };
    };
    const Case cases[] = {
        textCase ("empty", ""),
        textCase ("spaces", "   \r\n  "),
        textCase ("not XML", "sat_drive = 0.9"),
        textCase ("other root", presetText ("<P id=\"sat_drive\" v=\"0.9\"/>", "", "VELTRA")),
        textCase ("prefix of the root", presetText ("<P id=\"sat_drive\" v=\"0.9\"/>", "", "QELPRESETX")),
        textCase ("unclosed", "<QELPRESET><P id=\"sat_drive\" v=\"0.9\"/>"),
        textCase ("declaration only", "<?xml version=\"1.0\"?>"),
        textCase ("deep nesting", deep),
        textCase ("entity markup", entities),
        textCase ("nested 100 000 deep", presetText ("<P id=\"sat_drive\" v=\"0.9\"/>" + juce::String::repeatedString ("<a>", 100000))),
        textCase ("over a megabyte", presetText ("<P id=\"sat_drive\" v=\"0.9\"/>"
                                                 + juce::String::repeatedString ("<P id=\"unknown\" v=\"1\"/>\r\n", 50000))),
        { "binary", noise },
        { "NUL bytes", juce::MemoryBlock (64, true) },
        { "lone UTF-8 lead byte", juce::MemoryBlock ("\xF0", 1) },
        { "UTF-16 mark only", juce::MemoryBlock ("\xFF\xFE", 2) },
        textCase ("element names all different", elementNames),
        textCase ("attribute names all different", attributeNames),
        { "UTF-16 of an odd length", brokenUtf16 ({}, 1) },
        { "UTF-16 with a high surrogate alone", brokenUtf16 ({ 0xD83C }) },
        { "UTF-16 with a low surrogate alone", brokenUtf16 ({ 0xDFA4 }) },
        { "UTF-16 with a zero unit inside", brokenUtf16 ({ 0 }) },
    };

    proc.setParam ("sat_drive", 0.4f);
    proc.setChainOrderFromString (reversedOrder);
    const auto before = valuesOf (proc);
    for (const auto& c : cases)
    {
        const auto f = presetsFolder().getChildFile ("Bad.qelp");
        ASSERT_TRUE (f.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE (proc.presets.loadPresetFile (f)) << c.what;
        EXPECT_EQ (valuesOf (proc), before) << c.what;
        EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal") << c.what;
        EXPECT_EQ (proc.getChainOrderString(), reversedOrder) << c.what;
    }

    EXPECT_FALSE (proc.presets.loadPresetFile (presetsFolder().getChildFile ("missing.qelp")));
    presetsFolder().getChildFile ("folder.qelp").createDirectory();
    EXPECT_FALSE (proc.presets.loadPresetFile (presetsFolder().getChildFile ("folder.qelp")));
    EXPECT_FALSE (proc.presets.loadPresetFile (juce::File()));
    EXPECT_EQ (valuesOf (proc), before);
}

// The limit on a preset file's size is on what is read, whatever size the file reports.
TEST_F (PresetFiles, FilesUpToAMegabyteLoad)
{
    const auto text = presetText ("<P id=\"sat_drive\" v=\"0.9\"/>");
    const int limit = 1 << 20;
    const auto f = presetsFolder().getChildFile ("Big.qelp");
    ASSERT_TRUE (f.replaceWithText (text + juce::String::repeatedString (" ", limit - text.length()), false, false, nullptr));
    ASSERT_EQ (f.getSize(), limit);
    EXPECT_TRUE (proc.presets.loadPresetFile (f));
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.9f, 1e-6f);

    proc.setParam ("sat_drive", 0.4f);
    ASSERT_TRUE (f.appendText (" "));
    EXPECT_FALSE (proc.presets.loadPresetFile (f));
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.4f, 1e-6f);
}

#if ! JUCE_WINDOWS
// Things in the presets folder that are no files: a FIFO, links to endless devices and to a folder, a link to
// nothing. None is read from, listed or stepped onto; a link to a preset file elsewhere is a preset file.
TEST_F (PresetFiles, OnlyFilesAreReadListedAndSteppedOnto)
{
    using namespace veltra::test;
    writeFile ("B real.qelp", presetText ("<P id=\"m_vol\" v=\"-3\"/>"));
    const juce::TemporaryFile elsewhere (".qelp");
    ASSERT_TRUE (elsewhere.getFile().replaceWithText (presetText ("<P id=\"m_vol\" v=\"-5\"/>")));
    ASSERT_TRUE (makeLink (presetsFolder().getChildFile ("Linked.qelp"), elsewhere.getFile().getFullPathName()));

    const auto fifo = presetsFolder().getChildFile ("A fifo.qelp");
    ASSERT_TRUE (makeFifo (fifo));
    juce::Array<juce::File> notFiles { fifo };
    for (const auto& [name, target] : { std::pair<const char*, const char*> { "Zero.qelp", "/dev/zero" },
                                        { "Random.qelp", "/dev/urandom" },
                                        { "Null.qelp", "/dev/null" },
                                        { "Folder.qelp", "/tmp" },
                                        { "Dangling.qelp", "/nonexistent/x.qelp" } })
    {
        notFiles.add (presetsFolder().getChildFile (name));
        ASSERT_TRUE (makeLink (notFiles.getLast(), target)) << name;
    }

    proc.setParam ("m_vol", 2.0f);
    const auto before = valuesOf (proc);
    EXPECT_TRUE (returnsWithoutAWriter (fifo, [&]
    {
        for (const auto& f : notFiles)
        {
            EXPECT_FALSE (proc.presets.loadPresetFile (f)) << f.getFileName();
            EXPECT_EQ (valuesOf (proc), before) << f.getFileName();
            EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
        }
        EXPECT_EQ (userFileNames(), juce::StringArray ("B real.qelp", "Linked.qelp"));

        proc.presets.loadFactoryPreset (9);
        proc.presets.stepPreset (+1);
        EXPECT_EQ (proc.presets.currentPresetName, "B real");
        EXPECT_NEAR (proc.getParam ("m_vol"), -3.0f, 1e-6f);
        proc.presets.stepPreset (+1);
        EXPECT_EQ (proc.presets.currentPresetName, "Linked");
        EXPECT_NEAR (proc.getParam ("m_vol"), -5.0f, 1e-6f);
        proc.presets.stepPreset (+1);
        EXPECT_EQ (proc.presets.currentPresetName, "Default");
        proc.presets.stepPreset (-1);
        EXPECT_EQ (proc.presets.currentPresetName, "Linked");
    }));
}

// A Linux folder may hold names of any bytes, such as those of a preset pack unpacked from elsewhere. Names that
// are not well-formed UTF-8 (JUCE's string code overruns its buffers on an overlong form) are never listed;
// the presets beside them are.
TEST_F (PresetFiles, NamesThatAreNotUtf8AreNeverListed)
{
    writeFile ("Good.qelp", presetText ("<P id=\"m_vol\" v=\"-3\"/>"));
    const auto folder = presetsFolder().getFullPathName() + "/";
    for (const char* bad : { "\xc0\xbc\xc0\xbc\xc0\xbc.qelp", "Cut\xe2\x82.qelp", "\xed\xa0\x80.qelp", "\xff.qelp" })
    {
        const std::string path = folder.toStdString() + bad;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE (fd, 0) << bad;
        ::close (fd);
    }

    EXPECT_EQ (userFileNames(), juce::StringArray ("Good.qelp"));
    proc.presets.loadFactoryPreset (9);
    proc.presets.stepPreset (+1);
    EXPECT_EQ (proc.presets.currentPresetName, "Good");
}
#endif

// A file of a later version with many more elements still loads the parameters it names.
TEST_F (PresetFiles, FlatFileWithManyOtherElementsLoads)
{
    const auto extra = juce::String::repeatedString ("  <P id=\"new_thing\" v=\"0.5\"/>\r\n  <EXTRA a=\"1\"/>\r\n", 2500);
    const auto f = writeFile ("Later.qelp", presetText ("  <P id=\"sat_drive\" v=\"0.9\"/>\r\n" + extra
                                                        + "  <P id=\"m_vol\" v=\"-6.0\"/>\r\n"));
    ASSERT_TRUE (proc.presets.loadPresetFile (f));
    EXPECT_NEAR (proc.getParam ("sat_drive"), 0.9f, 1e-6f);
    EXPECT_NEAR (proc.getParam ("m_vol"), -6.0f, 1e-6f);
    EXPECT_EQ (proc.presets.currentPresetName, "Later");
}

TEST_F (PresetFiles, NameIsTheFileNameOnEveryPlatform)
{
    const auto dotted = writeFile ("Vox.take2.qelp", presetText ("<P id=\"m_vol\" v=\"1\"/>"));
    ASSERT_TRUE (proc.presets.loadPresetFile (dotted));
    EXPECT_EQ (proc.presets.currentPresetName, "Vox.take2");

   #if ! JUCE_WINDOWS
    // Outside Windows a backslash is an ordinary character of a file name.
    const auto slashed = writeFile ("Back\\slash.qelp", presetText ("<P id=\"m_vol\" v=\"1\"/>"));
    ASSERT_TRUE (proc.presets.loadPresetFile (slashed));
    EXPECT_EQ (proc.presets.currentPresetName, "Back\\slash");
   #endif
}

// ---------------------------------------------------------------------------------------------------------
// Listing, current index and stepping

TEST_F (PresetFiles, ListHoldsOnlyPresetFilesSortedIgnoringCase)
{
    for (const char* name : { "C.qelp", "b.qelp", "a.qelp", ".hidden.qelp", "notes.txt", "qelp", "x.qelp.bak" })
        writeFile (name, presetText (""));
    presetsFolder().getChildFile ("sub").createDirectory();
    presetsFolder().getChildFile ("sub/inner.qelp").replaceWithText (presetText (""));
    presetsFolder().getChildFile ("dir.qelp").createDirectory();

    EXPECT_EQ (userFileNames(), juce::StringArray (".hidden.qelp", "a.qelp", "b.qelp", "C.qelp"));
}

TEST_F (PresetFiles, CurrentIndex)
{
    writeFile ("Default.qelp", presetText (""));
    writeFile ("Mine.qelp", presetText (""));
    const auto files = veltra::getUserPresetFiles();   // Default, Mine

    struct Case { const char* name; int index; };
    const Case cases[] = { { "Default", 0 }, { "Golpe Seco", 9 }, { "Mine", 11 }, { "mine", -1 }, { "Nothing", -1 },
                           { "Deep Space Vocal", 1 } };
    for (const auto& c : cases)
    {
        proc.presets.currentPresetName = c.name;
        EXPECT_EQ (proc.presets.getCurrentPresetIndex (files), c.index) << c.name;
    }
}

TEST_F (PresetFiles, SteppingWithoutUserFiles)
{
    proc.presets.loadFactoryPreset (0);
    proc.presets.stepPreset (-1);
    EXPECT_EQ (proc.presets.currentPresetName, "Golpe Seco");
    proc.presets.stepPreset (+1);
    EXPECT_EQ (proc.presets.currentPresetName, "Default");
    proc.presets.stepPreset (+1);
    EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
    EXPECT_EQ (proc.getParam ("orb_on"), 1.0f);
    proc.presets.stepPreset (+3);
    EXPECT_EQ (proc.presets.currentPresetName, "Shimmer Celestial");
    proc.presets.stepPreset (-25);
    EXPECT_EQ (proc.presets.currentPresetName, "Golpe Seco");

    for (int delta : { -1, +1 })
    {
        proc.presets.currentPresetName = "Unknown";
        proc.presets.stepPreset (delta);
        EXPECT_EQ (proc.presets.currentPresetName, "Default");
    }
}

TEST_F (PresetFiles, SteppingThroughUserFiles)
{
    writeFile ("b.qelp", presetText ("<P id=\"m_vol\" v=\"-2\"/>"));
    writeFile ("A.qelp", presetText ("<P id=\"m_vol\" v=\"-1\"/>"));

    proc.presets.loadFactoryPreset (9);
    proc.presets.stepPreset (+1);
    EXPECT_EQ (proc.presets.currentPresetName, "A");
    EXPECT_NEAR (proc.getParam ("m_vol"), -1.0f, 1e-6f);
    proc.presets.stepPreset (+1);
    EXPECT_EQ (proc.presets.currentPresetName, "b");
    EXPECT_NEAR (proc.getParam ("m_vol"), -2.0f, 1e-6f);
    proc.presets.stepPreset (+1);
    EXPECT_EQ (proc.presets.currentPresetName, "Default");
    EXPECT_NEAR (proc.getParam ("m_vol"), 0.0f, 1e-6f);
    proc.presets.stepPreset (-1);
    EXPECT_EQ (proc.presets.currentPresetName, "b");
    proc.presets.stepPreset (-2);
    EXPECT_EQ (proc.presets.currentPresetName, "Golpe Seco");
}

TEST_F (PresetFiles, UserFileNamedDefaultIsNeverCurrent)
{
    writeFile ("Default.qelp", presetText ("<P id=\"m_vol\" v=\"-7\"/>"));
    ASSERT_TRUE (proc.presets.loadPresetFile (presetsFolder().getChildFile ("Default.qelp")));
    EXPECT_EQ (proc.presets.currentPresetName, "Default");
    EXPECT_EQ (proc.presets.getCurrentPresetIndex (veltra::getUserPresetFiles()), 0);
    proc.presets.stepPreset (+1);   // from factory entry 0, not from the file
    EXPECT_EQ (proc.presets.currentPresetName, "Deep Space Vocal");
}
