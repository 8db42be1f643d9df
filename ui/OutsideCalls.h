#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltra::ui
{
class SaveDialog;

// Everything the menus do that reaches beyond the editor: showing a popup, the save dialog or a notice,
// opening the file manager or the browser. Tests swap these so that nothing is shown or launched.
struct OutsideCalls
{
    std::function<void (juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void (int)>)> showMenu;
    // Takes ownership of the dialog; the completion gets the dialog's result code.
    std::function<void (SaveDialog*, std::function<void (int)>)> showDialog;
    // A short message (title, text) in a window of its own, placed at the component and bound to it.
    std::function<void (const juce::String&, const juce::String&, juce::Component*)> showNotice;
    std::function<bool (const juce::File&)> openFolder;
    std::function<bool (const juce::URL&)> openUrl;
};

// The process-wide set, filled with the real calls.
OutsideCalls& outsideCalls();

} // namespace veltra::ui
