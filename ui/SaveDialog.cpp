#include "SaveDialog.h"

#include "OutsideCalls.h"
#include "../processor/PresetManager.h"

namespace veltra::ui
{
SaveDialog::SaveDialog (const juce::String& currentPresetName, juce::Component* ownerComponent)
    : juce::AlertWindow ("Save preset", "Name for your preset:", juce::MessageBoxIconType::NoIcon, ownerComponent),
      owner (ownerComponent)
{
    if (ownerComponent != nullptr)
    {
        // The editor's look, set before the field and buttons are made so they are built with it.
        setLookAndFeel (&ownerComponent->getLookAndFeel());
        ownerComponent->addComponentListener (this);
    }

    addTextEditor ("name", initialSaveName (currentPresetName), {}, false);
    // The alert window gives its fields the combo-box outline colour of their own; without it the field
    // takes its outline from the look and feel, which follows the theme.
    if (auto* field = getTextEditor ("name"))
        field->removeColour (juce::TextEditor::outlineColourId);
    addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

SaveDialog::~SaveDialog()
{
    if (owner != nullptr)
        owner->removeComponentListener (this);
    setLookAndFeel (nullptr);
}

juce::String SaveDialog::typedName() const
{
    return getTextEditorContents ("name");
}

void SaveDialog::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    orphaned = true;
    // The look and feel dies with the editor, before this window's deferred deletion.
    setLookAndFeel (nullptr);
    exitModalState (0);
}

juce::String initialSaveName (const juce::String& currentPresetName)
{
    return currentPresetName == "Default" ? juce::String ("My preset") : currentPresetName;
}

bool saveDialogResult (PresetManager& presets, int result, const juce::String& text,
                       const std::function<void()>& onDone)
{
    if (result != 1 || ! savePresetFile (presets, text))
        return false;

    if (onDone)
        onDone();
    return true;
}

void launchSaveDialog (PresetManager& presets, juce::Component* target, std::function<void()> onDone)
{
    auto* dialog = new SaveDialog (presets.currentPresetName, target);
    juce::Component::SafePointer<SaveDialog> weak (dialog);
    auto* manager = &presets;

    outsideCalls().showDialog (dialog, [manager, weak, done = std::move (onDone)] (int result)
    {
        // An orphaned dialog was closed because its editor went; its preset manager may be gone too.
        if (weak == nullptr || weak->isOrphaned())
            return;
        saveDialogResult (*manager, result, weak->typedName(), done);
    });
}

} // namespace veltra::ui
