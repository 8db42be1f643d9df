// The standalone program's check of its settings file before JUCE reads it, and the moving aside of a
// damaged one.
#include "NotFiles.h"
#include "processor/SetAside.h"
#include "processor/SettingsFileCheck.h"
#include "processor/VeltraProcessor.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using veltra::SettingsFileState;

std::string propertiesText (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

std::string value (const std::string& name, const std::string& text)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + text + "\"/>\n";
}

std::string manyValues (int count)
{
    std::string values;
    for (int i = 0; i < count; ++i)
        values += value ("v" + std::to_string (i), "1");
    return values;
}

bool isUsable (const std::string& bytes)
{
    return veltra::isUsableSettingsContent (bytes.data(), bytes.size());
}

// A fresh folder for the test's files, removed with it.
struct Folder
{
    juce::File path = juce::File::createTempFile ("settings-check");
    Folder() { path.createDirectory(); }
    ~Folder() { path.deleteRecursively(); }
};

// Settings the way the standalone program saves them, through JUCE's own PropertiesFile.
void writeLikeTheProgram (const juce::File& file, bool withValues)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (file, options);
    if (withValues)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Tarjeta de sonido \xc2\xabUSB\xc2\xbb & <monitores>");
        setup.setAttribute ("audioInputDeviceName", "Micr\xc3\xb3" "fono \"Voz\"");
        setup.setAttribute ("audioDeviceRate", 48000.0);
        setup.setAttribute ("audioDeviceBufferSize", 256);
        setup.setAttribute ("audioDeviceInChans", "11");
        setup.setAttribute ("audioDeviceOutChans", "11");
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", "hw:1,0,0");
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("shouldMuteInput", true);

        VeltraProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        settings.setValue ("filterState", state.toBase64Encoding());

        settings.setValue ("windowX", -12);
        settings.setValue ("windowY", 40);
        settings.setValue ("lastStateFile", "/home/voz/estados/<m\xc3\xad> & 'otro' \"estado\".xml");
    }
    ASSERT_TRUE (settings.save());
}
} // namespace

// None of these is a settings file that JUCE reads safely and as it was written: JUCE would loop on it,
// allocate without limit for it, read it wrongly or drop it, or (saving the file again) hand a value of it to
// its XML reader. Refused.
TEST (SettingsFileCheck, RefusesDamagedContents)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "nothing", "" },
        { "only white space", " \n\t\n" },
        { "cut short", propertiesText (value ("windowX", "10")).substr (0, 60) },
        { "a processing instruction before text in the root", propertiesText ("  <?x?>a\n") },
        { "a processing instruction before text in the audio setup",
          propertiesText (value ("audioSetup", "&lt;DEVICESETUP&gt;&lt;?x?&gt;a&lt;/DEVICESETUP&gt;")) },
        { "a processing instruction before text in another value",
          propertiesText (value ("lastStateFile", " &lt;A&gt;&lt;?x?&gt;a&lt;/A&gt;")) },
        { "a processing instruction before text in a value written as XML",
          propertiesText ("  <VALUE name=\"audioSetup\"><DEVICESETUP><?x?>a</DEVICESETUP></VALUE>\n") },
        { "a value that starts as XML and is not", propertiesText (value ("audioSetup", "&lt;DEVICESETUP")) },
        { "a document type", "<!DOCTYPE p [<!ENTITY e \"x\">]>" + propertiesText ("") },
        { "another root", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SETTINGS/>\n" },
        { "JUCE's binary form", std::string ("PROP\x01\0\0\0", 8) },
        { "bytes that are not UTF-8", propertiesText (value ("lastStateFile", "\xc0\xaf")) },
        { "UTF-16", std::string ("\xff\xfe<\0P\0/\0>\0", 10) },
        { "a zero byte before the end", std::string ("<PROPERTIES/>\0<", 15) },
        { "a state of negative size", propertiesText (value ("filterState", "-1.VkMyIQ")) },
        { "a state whose size is larger than the characters", propertiesText (value ("filterState", "10.VkMyIQ")) },
        { "a state whose size is smaller than the characters", propertiesText (value ("filterState", "3.VkMyIQ")) },
        { "a state of an insane size", propertiesText (value ("filterState", "4000000000.VkMyIQ")) },
        { "a state size with a sign", propertiesText (value ("filterState", "+4.VkMyIQ")) },
        { "a state size after white space", propertiesText (value ("filterState", " 4.VkMyIQ")) },
        { "a state without a size", propertiesText (value ("filterState", ".VkMyIQ")) },
        { "a state without a dot", propertiesText (value ("filterState", "VkMyIQ")) },
        { "a state with a character outside the alphabet", propertiesText (value ("filterState", "4.VkM/IQ")) },
        { "a flood of values", propertiesText (manyValues (257)) },
        { "more than a few megabytes", propertiesText ("<!--" + std::string (4 << 20, ' ') + "-->\n") },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (isUsable (c.bytes)) << c.what;
}

TEST (SettingsFileCheck, KeepsWhatJuceWrites)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "no values", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES/>\n" },
        { "a state of four bytes", propertiesText (value ("filterState", "4.VkMyIQ")) },
        { "an empty state", propertiesText (value ("filterState", "0.")) },
        { "a value with markup after its start", propertiesText (value ("lastStateFile", "a&lt;?x?&gt;b")) },
        { "as many values as allowed", propertiesText (manyValues (256)) },
        { "a byte-order mark", "\xef\xbb\xbf" + propertiesText (value ("windowX", "3")) },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (isUsable (c.bytes)) << c.what;

    const Folder folder;
    for (const bool withValues : { false, true })
    {
        const auto file = folder.path.getChildFile ("written.settings");
        writeLikeTheProgram (file, withValues);
        EXPECT_EQ (veltra::checkSettingsFile (file), SettingsFileState::usable) << file.loadFileAsString();
    }
}

// Nothing but a regular file is opened, and no more of it read than a settings file can hold.
TEST (SettingsFileCheck, TellsWhatStandsAtThePath)
{
    const Folder folder;
    const auto file = folder.path.getChildFile ("VELTRA NIMBO.settings");
    EXPECT_EQ (veltra::checkSettingsFile (file), SettingsFileState::missing);

    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (veltra::checkSettingsFile (file), SettingsFileState::damaged) << "a folder";
    ASSERT_TRUE (file.deleteRecursively());

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.write (propertiesText ("").data(), propertiesText ("").size()));
        ASSERT_TRUE (out.setPosition ((juce::int64) 2 << 30));
        ASSERT_TRUE (out.truncate().wasOk());
    }
    EXPECT_EQ (file.getSize(), (juce::int64) 2 << 30);
    EXPECT_EQ (veltra::checkSettingsFile (file), SettingsFileState::damaged) << "a sparse file of 2 GiB";

    ASSERT_TRUE (file.replaceWithText (propertiesText (value ("windowX", "3"))));
    EXPECT_EQ (veltra::checkSettingsFile (file), SettingsFileState::usable);

   #if ! JUCE_WINDOWS
    const auto link = folder.path.getChildFile ("link.settings");
    ASSERT_TRUE (veltra::test::makeLink (link, file.getFullPathName()));
    EXPECT_EQ (veltra::checkSettingsFile (link), SettingsFileState::usable) << "a link to a usable file";
    ASSERT_TRUE (veltra::test::makeLink (link, folder.path.getChildFile ("none").getFullPathName()));
    EXPECT_EQ (veltra::checkSettingsFile (link), SettingsFileState::missing) << "a link to nothing";

    ASSERT_TRUE (veltra::test::makeFifo (file));
    SettingsFileState state = SettingsFileState::usable;
    EXPECT_TRUE (veltra::test::returnsWithoutAWriter (file, [&] { state = veltra::checkSettingsFile (file); }));
    EXPECT_EQ (state, SettingsFileState::damaged) << "a FIFO";
   #endif
}

// Whatever stands at the path goes beside it, under the first name that nothing has; what an earlier call
// set aside, or anything else already under one of the names, stays as it was.
TEST (SetAside, MovesUnderFreshNamesWithoutReplacingAny)
{
    const Folder folder;
    const auto file = folder.path.getChildFile ("VELTRA NIMBO.settings");
    const auto aside = [&] (const char* suffix) { return folder.path.getChildFile ("VELTRA NIMBO.settings" + juce::String (suffix)); };

    EXPECT_EQ (veltra::setAside (file, ".damaged"), juce::File()) << "nothing there";

    ASSERT_TRUE (file.replaceWithText ("first"));
    EXPECT_EQ (veltra::setAside (file, ".damaged"), aside (".damaged"));
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (aside (".damaged-2").createDirectory());   // a name already taken by something else
    ASSERT_TRUE (file.createDirectory() && file.getChildFile ("inside").replaceWithText ("second"));
    EXPECT_EQ (veltra::setAside (file, ".damaged"), aside (".damaged-3"));

   #if ! JUCE_WINDOWS
    ASSERT_TRUE (veltra::test::makeLink (aside (".damaged-4"), "/nowhere"));   // a link to nothing is a name too
    ASSERT_TRUE (veltra::test::makeFifo (file));
    juce::File fifoAside;
    EXPECT_TRUE (veltra::test::returnsWithoutAWriter (file, [&] { fifoAside = veltra::setAside (file, ".damaged"); }));
    EXPECT_EQ (fifoAside, aside (".damaged-5"));
    EXPECT_TRUE (aside (".damaged-4").isSymbolicLink());
   #endif

    EXPECT_EQ (aside (".damaged").loadFileAsString(), "first");
    EXPECT_TRUE (aside (".damaged-2").isDirectory());
    EXPECT_EQ (aside (".damaged-3").getChildFile ("inside").loadFileAsString(), "second");
    EXPECT_FALSE (file.exists());
}
