#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
// An alert window in the look of the component it was opened for (the editor), a window of its own that
// ends as cancelled as soon as that component goes away, so that it never acts for an editor (or a
// processor) that is gone, nor draws with a look that died with it.
class EditorAlert : public juce::AlertWindow, private juce::ComponentListener
{
public:
    EditorAlert (const juce::String& title, const juce::String& message, juce::Component* owner);
    ~EditorAlert() override;

    bool isOrphaned() const noexcept { return orphaned; }
    juce::Component* getOwner() const noexcept { return owner.getComponent(); }

private:
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> owner;
    bool orphaned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorAlert)
};

// A short message with an "OK" button, which Return and Escape press too.
std::unique_ptr<EditorAlert> createNotice (const juce::String& title, const juce::String& message,
                                           juce::Component* owner);

} // namespace veltra::ui
