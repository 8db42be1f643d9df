#include "SettingsCases.h"

#include <cstring>
#include <unistd.h>

namespace veltra::window
{
namespace
{
constexpr juce::int64 sparseBytes = (juce::int64) 2 << 30;
const char* const fileInFolder = "kept.txt";

// The bytes as they are, an empty file too (JUCE's own writers would change line ends or delete the file).
bool writeFile (const juce::File& file, const void* data, size_t numBytes)
{
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! out.write (data, numBytes))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

const std::vector<SettingsCase>& settingsCases()
{
    static const std::vector<SettingsCase> cases {
        { "no settings file", Planted::nothing },
        { "a processing instruction before text in the root",
          Planted::text,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <?x?>a\n</PROPERTIES>\n" },
        { "a processing instruction before text in the audio setup",
          Planted::text,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"audioSetup\" "
          "val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;a&lt;/DEVICESETUP&gt;\"/>\n</PROPERTIES>\n" },
        { "a plug-in state of negative size",
          Planted::text,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"filterState\" "
          "val=\"-1.VkMyIQ\"/>\n</PROPERTIES>\n" },
        { "an empty file", Planted::text, "" },
        { "the program's own file cut in half", Planted::halfOfPrevious },
        { "a sparse file of 2 GiB", Planted::sparse },
        { "a folder", Planted::folder },
        { "the file the program wrote", Planted::previous },
    };
    return cases;
}

bool plant (const SettingsCase& settingsCase, const juce::File& file)
{
    if (settingsCase.planted == Planted::previous)
        return file.existsAsFile();

    juce::MemoryBlock previous;
    if (settingsCase.planted == Planted::halfOfPrevious && ! file.loadFileAsData (previous))
        return false;
    if (! file.deleteRecursively() || ! file.getParentDirectory().createDirectory())
        return false;

    switch (settingsCase.planted)
    {
        case Planted::nothing:
            return true;
        case Planted::text:
            return writeFile (file, settingsCase.text, std::strlen (settingsCase.text));
        case Planted::halfOfPrevious:
            return previous.getSize() >= 2 && writeFile (file, previous.getData(), previous.getSize() / 2);
        case Planted::sparse:
            return file.create() && ::truncate (file.getFullPathName().toRawUTF8(), sparseBytes) == 0;
        case Planted::folder:
            return file.createDirectory() && file.getChildFile (fileInFolder).replaceWithText ("settings");
        case Planted::previous:
            break;
    }
    return false;
}

juce::String describePath (const juce::File& file)
{
    if (file.isDirectory())
        return "a folder" + juce::String (file.getChildFile (fileInFolder).existsAsFile() ? " holding " : " without ")
             + fileInFolder;
    if (file.existsAsFile())
        return "a file of " + juce::String (file.getSize()) + " bytes";
    return "nothing";
}

} // namespace veltra::window
