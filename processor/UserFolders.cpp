#include "UserFolders.h"

namespace veltra
{
namespace
{
juce::File makeFolder (const juce::File& folder)
{
    folder.createDirectory();   // creates missing parents; a failure shows later as a failed write
    return folder;
}
} // namespace

juce::File getBrandFolder()
{
    return makeFolder (getDocumentsFolder().getChildFile ("ORVENHAUS").getChildFile ("QEL"));
}

juce::File getProductFolder()
{
    return makeFolder (getDocumentsFolder().getChildFile ("ORVENHAUS").getChildFile ("VELTRA-NIMBO"));
}

juce::File getPresetsFolder()
{
    return makeFolder (getProductFolder().getChildFile ("Presets"));
}

} // namespace veltra
