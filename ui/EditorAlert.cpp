#include "EditorAlert.h"

namespace veltra::ui
{
EditorAlert::EditorAlert (const juce::String& title, const juce::String& message, juce::Component* ownerComponent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, ownerComponent),
      owner (ownerComponent)
{
    if (ownerComponent != nullptr)
    {
        // The editor's look, set before fields and buttons are made so that they are built with it.
        setLookAndFeel (&ownerComponent->getLookAndFeel());
        ownerComponent->addComponentListener (this);
    }
}

EditorAlert::~EditorAlert()
{
    if (owner != nullptr)
        owner->removeComponentListener (this);
    setLookAndFeel (nullptr);
}

void EditorAlert::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    orphaned = true;
    // The look and feel dies with the editor, before this window's deferred deletion.
    setLookAndFeel (nullptr);
    exitModalState (0);
}

std::unique_ptr<EditorAlert> createNotice (const juce::String& title, const juce::String& message,
                                           juce::Component* owner)
{
    auto notice = std::make_unique<EditorAlert> (title, message, owner);
    notice->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    return notice;
}

} // namespace veltra::ui
