#pragma once

#include "EditorAlert.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltra
{
class PresetManager;

namespace ui
{
// The "Save preset" window: a name field with SAVE and CANCEL, bound to the component it was opened for.
// The field has the keyboard from the start, its text selected, so that typing replaces it.
class SaveDialog : public EditorAlert
{
public:
    SaveDialog (const juce::String& currentPresetName, juce::Component* owner);

    juce::String typedName() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveDialog)
};

// The field's first text: the current preset's name, or "My preset" while "Default" is current.
juce::String initialSaveName (const juce::String& currentPresetName);

// What the user is told when SAVE wrote no file for the typed text (under the title "Preset not saved").
juce::String saveFailedMessage (const juce::String& typedName);

// What closing the dialog does: SAVE (1) writes the preset under the text and calls onDone when the file
// was written, or else tells the user, in a notice placed at `owner`, that it was not saved; anything
// else does nothing. True when a file was written.
bool saveDialogResult (PresetManager& presets, int result, const juce::String& text,
                       const std::function<void()>& onDone, juce::Component* owner);

// Opens the dialog without waiting for it; the target places it and bounds its life.
void launchSaveDialog (PresetManager& presets, juce::Component* target, std::function<void()> onDone);

} // namespace ui
} // namespace veltra
