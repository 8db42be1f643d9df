#include "PresetManager.h"

#include "InputChecks.h"
#include "OutsideFiles.h"

#include <algorithm>
#include <cmath>

namespace veltra
{
namespace
{
const char* const presetExtension = ".qelp";
const char* const presetRootTag = "QELPRESET";

// A preset file is a few kilobytes; anything far larger is not one and is not read into memory.
constexpr size_t maxPresetFileBytes = 1 << 20;

// The text of a preset file, which we write as UTF-8 (a byte-order mark allowed) and a Windows editor may
// save again as UTF-16 with its mark: bytes that are neither, well-formed, never reach JUCE's string and XML
// code.
bool readPresetText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock bytes;
    return readRegularFile (file, maxPresetFileBytes, bytes)
           && (textFromUtf8 (bytes.getData(), bytes.getSize(), text) || textFromUtf16 (bytes.getData(), bytes.getSize(), text));
}

// A name is saved exactly as it stands or not at all: cut short, two long names would share one file. It
// keeps what juce::File::createLegalFileName keeps of a name it does not cut: everything but these.
const char* const charactersNoFileNameHolds = "\"#@,;:<>*^|?\\/";
// That function cuts names of more than maxPresetNameCharacters characters, so up to that length both agree.

// Writing goes through a temporary file named <name>_temp<up to 8 hex digits>.qelp beside the target
// (juce::TemporaryFile), and file systems take names of up to 255 bytes (Linux, in UTF-8) or 255 UTF-16
// units (Windows, never more than the UTF-8 bytes), so that every name that passes can be written on both.
constexpr int maxNameBytes = 255 - (int) (sizeof ("_temp") - 1) - 8 - (int) (sizeof (".qelp") - 1);

// The file name (without extension) a typed name is saved under: trimmed, without the characters a file name
// cannot hold. Empty when nothing is left, or when the name is too long to be saved as it stands.
juce::String presetFileNameFor (const juce::String& typedName)
{
    const auto name = typedName.trim().removeCharacters (charactersNoFileNameHolds);
    if (name.length() > maxPresetNameCharacters || (int) name.getNumBytesAsUTF8() > maxNameBytes)
        return {};
    return name;
}

juce::RangedAudioParameter* asRanged (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::RangedAudioParameter*> (p);
}
} // namespace

juce::Array<juce::File> getUserPresetFiles()
{
    // Regular files only: a FIFO or a device is no preset, and the arrows must never step onto one.
    auto files = findRegularFiles (getPresetsFolder(), presetExtension);
    // Ignoring case on every platform, so that b.qelp comes before C.qelp everywhere.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int c = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        return c != 0 ? c < 0 : a.getFullPathName() < b.getFullPathName();
    });
    return files;
}

bool savePresetFile (PresetManager& manager, const juce::String& typedName)
{
    const auto name = presetFileNameFor (typedName);
    if (name.isEmpty())
        return false;

    // Joined as text: getChildFile would read a name starting with '~' as another home folder.
    const juce::File target (getPresetsFolder().getFullPathName() + juce::File::getSeparatorString() + name
                             + presetExtension);
    // Only a preset file is ever replaced: a folder, a FIFO or a device of that name is left as it is.
    if (pathKind (target) == PathKind::other)
        return false;

    juce::XmlElement root (presetRootTag);
    root.setAttribute ("product", "VELTRA NIMBO");

    for (auto* p : manager.getParameters())
    {
        auto* param = asRanged (p);
        if (param == nullptr || manager.isExcluded (param->paramID))
            continue;
        // A host may have sent a value that is not a number, which the parameter keeps; the file gets the
        // default in its place.
        const auto& range = param->getNormalisableRange();
        const float normalised = param->getValue();
        const float value = std::isfinite (normalised)
                                ? range.snapToLegalValue (param->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)))
                                : defaultRealValue (*param);
        auto* child = root.createNewChildElement ("P");
        child->setAttribute ("id", param->paramID);
        child->setAttribute ("v", (double) value);
    }

    if (manager.writeExtra)
        manager.writeExtra (root);

    // writeTo goes through a temporary file that then replaces the target.
    if (! root.writeTo (target))
        return false;

    manager.currentPresetName = name;
    return true;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    juce::String text;
    if (! readPresetText (file, text) || ! isParsableXmlText (text))
        return false;

    // Parsed from the text, so the parser has no file to resolve external entities against.
    const auto xml = juce::XmlDocument::parse (text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetRootTag))
        return false;

    beginUndoStep();
    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("P"))
            continue;
        auto* param = tree->getParameter (child->getStringAttribute ("id"));
        if (param == nullptr || isExcluded (param->paramID))
            continue;
        float value = 0.0f;
        if (toLegalValue (*param, readNumber (child->getStringAttribute ("v")), value))
            applyParamValue (*param, value);
    }

    if (readExtra)
        readExtra (*xml);

    currentPresetName = file.getFileNameWithoutExtension();
    endUndoStep();
    return true;
}

int PresetManager::getCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const
{
    const int numFactory = (int) factoryPresets.size();
    for (int i = 0; i < numFactory; ++i)
        if (factoryPresets[(size_t) i].name == currentPresetName)
            return i;
    for (int i = 0; i < userFiles.size(); ++i)
        if (userFiles.getReference (i).getFileNameWithoutExtension() == currentPresetName)
            return numFactory + i;
    return -1;
}

void PresetManager::stepPreset (int delta)
{
    const auto files = getUserPresetFiles();
    const int numFactory = (int) factoryPresets.size();
    const juce::int64 total = numFactory + files.size();
    if (total == 0)
        return;

    const int current = getCurrentPresetIndex (files);
    const juce::int64 t = current >= 0 ? (juce::int64) current + delta : 0;
    const int target = (int) ((total + (t % total)) % total);

    if (target < numFactory)
        loadFactoryPreset (target);
    else
        loadPresetFile (files[target - numFactory]);
}

} // namespace veltra
