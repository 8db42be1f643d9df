#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltra
{
class PresetManager;

namespace ui
{
// The "Save preset" window: a name field with SAVE and CANCEL. It is a window of its own, but it ends as
// cancelled as soon as the component it was opened for goes away, so it never writes through an editor
// (or a processor) that is gone.
class SaveDialog : public juce::AlertWindow, private juce::ComponentListener
{
public:
    SaveDialog (const juce::String& currentPresetName, juce::Component* owner);
    ~SaveDialog() override;

    juce::String typedName() const;
    bool isOrphaned() const noexcept { return orphaned; }

private:
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> owner;
    bool orphaned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveDialog)
};

// The field's first text: the current preset's name, or "My preset" while "Default" is current.
juce::String initialSaveName (const juce::String& currentPresetName);

// What closing the dialog does: SAVE (1) writes the preset under the text and calls onDone when the file
// was written; anything else does nothing. True when a file was written.
bool saveDialogResult (PresetManager& presets, int result, const juce::String& text,
                       const std::function<void()>& onDone);

// Opens the dialog without waiting for it; the target places it and bounds its life.
void launchSaveDialog (PresetManager& presets, juce::Component* target, std::function<void()> onDone);

} // namespace ui
} // namespace veltra
