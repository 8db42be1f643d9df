#pragma once

// What the window test puts where the standalone program keeps its settings, before each of its starts: in
// turn, nothing, each kind of damage (which the program must move aside and say so), and last the file the
// program itself wrote (which it must keep).
#include <juce_core/juce_core.h>

#include <vector>

namespace veltra::window
{
enum class Planted
{
    nothing,          // no settings file
    text,             // a file of the case's text
    halfOfPrevious,   // the first half of the file the previous start wrote
    sparse,           // a file of 2 GiB that holds no data
    folder,           // a folder, with a file in it
    previous          // the file the previous start wrote, as it is
};

struct SettingsCase
{
    const char* what;
    Planted planted;
    const char* text = nullptr;

    bool isDamaged() const { return planted != Planted::nothing && planted != Planted::previous; }
};

const std::vector<SettingsCase>& settingsCases();

// Puts what the case says at `file`, in place of what is there. False when that could not be done.
bool plant (const SettingsCase& settingsCase, const juce::File& file);

// What stands at `file`, enough to tell that it is still the same thing: its kind and its size or contents.
juce::String describePath (const juce::File& file);

} // namespace veltra::window
