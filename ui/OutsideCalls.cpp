#include "OutsideCalls.h"

#include "EditorAlert.h"
#include "FileManager.h"
#include "SaveDialog.h"

namespace veltra::ui
{
OutsideCalls& outsideCalls()
{
    static OutsideCalls calls {
        [] (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
        {
            menu.showMenuAsync (options, std::move (done));
        },
        [] (SaveDialog* dialog, std::function<void (int)> done)
        {
            // No modal loop: the window deletes itself once dismissed, after the completion ran.
            dialog->enterModalState (true, juce::ModalCallbackFunction::create (std::move (done)), true);
        },
        [] (const juce::String& title, const juce::String& message, juce::Component* owner)
        {
            createNotice (title, message, owner).release()->enterModalState (true, nullptr, true);
        },
        [] (const juce::File& folder) { return showInFileManager (folder); },
        [] (const juce::URL& url) { return url.launchInDefaultBrowser(); }
    };
    return calls;
}

} // namespace veltra::ui
