#include "SaveDialog.h"

#include "OutsideCalls.h"
#include "../processor/PresetManager.h"

namespace veltra::ui
{
SaveDialog::SaveDialog (const juce::String& currentPresetName, juce::Component* ownerComponent)
    : EditorAlert ("Save preset", "Name for your preset:", ownerComponent)
{
    addTextEditor ("name", initialSaveName (currentPresetName), {}, false);
    addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (auto* field = getTextEditor ("name"))
    {
        // The alert window gives its fields the combo-box outline colour of their own; without it the field
        // takes its outline from the look and feel, which follows the theme.
        field->removeColour (juce::TextEditor::outlineColourId);

        // A longer name would be refused on saving: the field takes no more than is saved.
        field->setInputRestrictions (maxPresetNameCharacters);

        // The alert window puts its buttons first in the keyboard order, so the focus it takes on becoming
        // modal, or when its window is given the focus, would land on SAVE, where typing does nothing. The
        // field comes first instead; it selects its whole text when it gains the focus. Return and Escape
        // pass through it to the buttons.
        field->setExplicitFocusOrder (1);
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->setExplicitFocusOrder (2);
    }
}

juce::String SaveDialog::typedName() const
{
    return getTextEditorContents ("name");
}

juce::String initialSaveName (const juce::String& currentPresetName)
{
    return currentPresetName == "Default" ? juce::String ("My preset") : currentPresetName;
}

juce::String saveFailedMessage (const juce::String& typedName)
{
    const auto name = typedName.trim();
    if (name.isEmpty())
        return "The preset needs a name to be saved.";

    // A name pasted in at any length still gives a message box of a sensible size.
    constexpr int longestShown = 60;
    const auto shown = name.length() <= longestShown ? name : name.substring (0, longestShown).trimEnd() + "...";
    return "The preset \"" + shown + "\" could not be saved. Try another name, or check that the presets "
           "folder can be written.";
}

bool saveDialogResult (PresetManager& presets, int result, const juce::String& text,
                       const std::function<void()>& onDone, juce::Component* owner)
{
    if (result != 1)
        return false;

    if (! savePresetFile (presets, text))
    {
        outsideCalls().showNotice ("Preset not saved", saveFailedMessage (text), owner);
        return false;
    }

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
        saveDialogResult (*manager, result, weak->typedName(), done, weak->getOwner());
    });
}

} // namespace veltra::ui
