#pragma once

#include "ui/OutsideCalls.h"
#include "ui/SaveDialog.h"
#include "processor/UserFolders.h"
#include "qel/SharedGfx.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace veltra::test
{
// Stands in for the popup menus, the save dialog, the notices, the file manager and the browser while it
// lives, so that a test sees what would have been shown or launched and nothing is.
struct OutsideCallsRecorder
{
    struct ShownMenu
    {
        juce::PopupMenu menu;
        juce::Component* target = nullptr;
        std::function<void (int)> done;
    };

    ui::OutsideCalls saved = ui::outsideCalls();
    std::vector<ShownMenu> menus;
    std::unique_ptr<ui::SaveDialog> dialog;
    std::function<void (int)> dialogDone;
    int dialogsShown = 0;
    struct Notice
    {
        juce::String title, message;
        juce::Component* owner = nullptr;
    };
    std::vector<Notice> notices;
    juce::Array<juce::File> openedFolders;
    juce::StringArray openedUrls;

    OutsideCallsRecorder()
    {
        auto& calls = ui::outsideCalls();
        calls.showMenu = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
        {
            menus.push_back ({ std::move (menu), options.getTargetComponent(), std::move (done) });
        };
        calls.showDialog = [this] (ui::SaveDialog* d, std::function<void (int)> done)
        {
            dialog.reset (d);
            dialogDone = std::move (done);
            ++dialogsShown;
        };
        calls.showNotice = [this] (const juce::String& title, const juce::String& message, juce::Component* owner)
        {
            notices.push_back ({ title, message, owner });
        };
        calls.openFolder = [this] (const juce::File& f) { openedFolders.add (f); return true; };
        calls.openUrl = [this] (const juce::URL& u) { openedUrls.add (u.toString (true)); return true; };
    }

    ~OutsideCallsRecorder()
    {
        dialog.reset();
        ui::outsideCalls() = saved;
    }
};

// One entry of a menu as the iterator sees it.
struct MenuEntry
{
    int id = 0;
    juce::String text;
    bool ticked = false, header = false, separator = false, submenu = false, enabled = false;
};

inline std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader, item.isSeparator,
                         item.subMenu != nullptr, item.isEnabled });
    }
    return out;
}

// JUCE lays out an alert window against the screen it would appear on, so the save dialog can only be
// built where there is a display (the unit tests run under Xvfb for this).
inline bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

#define VELTRA_NEEDS_DISPLAY() \
    if (! ::veltra::test::haveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)"

// The content's first paint keeps the decoded maker logo in the shared graphics for good; other suites
// expect to find it still empty, so a test that paints the content leaves it as it found it.
struct SharedLogoGuard
{
    bool wasEmpty = ! qel::SharedGfx::getInstance()->logo.isValid();

    ~SharedLogoGuard()
    {
        if (wasEmpty)
            qel::SharedGfx::getInstance()->logo = {};
    }
};

// Removes every user preset file and the theme file, so a test starts from the defaults.
inline void clearUserFiles()
{
    getPresetsFolder().deleteRecursively();
    getProductFolder().getChildFile ("tema.txt").deleteFile();
}
} // namespace veltra::test
