#include "SettingsMenu.h"

#include "Content.h"
#include "Gfx.h"
#include "OutsideCalls.h"
#include "PresetsMenu.h"
#include "../processor/UserFolders.h"
#include "../processor/VeltraProcessor.h"
#include "../qel/Theme.h"

namespace veltra::ui
{
const char* const makerWebAddress = "https://vorix.audio/veltra-nimbo";

juce::PopupMenu buildSettingsMenu()
{
    juce::PopupMenu themes;
    for (int i = 0; i < qel::numThemes; ++i)
        themes.addItem (firstThemeItem + i, fromUtf8 (qel::themes[i].displayName), true, i == qel::currentThemeIndex);

    juce::PopupMenu menu;
    menu.addSubMenu ("Tema", themes);
    menu.addSeparator();
    menu.addItem (presetsItem, "Presets...");
    menu.addItem (resetOrderItem, "Restablecer el orden de la cadena");
    menu.addSeparator();
    menu.addItem (webItem, "Visitar vorix.audio");
    return menu;
}

void showSettingsMenu (Content& content)
{
    auto menu = buildSettingsMenu();
    menu.setLookAndFeel (&content.getLookAndFeel());

    outsideCalls().showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&content.settingsButton),
                             [weak = juce::Component::SafePointer<Content> (&content)] (int result)
                             { settingsMenuResult (weak, result); });
}

void settingsMenuResult (juce::Component::SafePointer<Content> content, int result)
{
    if (content == nullptr)
        return;

    if (result >= firstThemeItem && result < firstThemeItem + qel::numThemes)
    {
        qel::currentThemeIndex = juce::jlimit (0, qel::numThemes - 1, result - firstThemeItem);
        const auto& theme = qel::getCurrentTheme();
        // A failed write leaves the theme changed for this run only.
        getProductFolder().getChildFile ("tema.txt").replaceWithText (theme.key, false, false, "\r\n");

        if (content->onThemeChanged)
            content->onThemeChanged();
        if (content == nullptr)
            return;
        content->lastParamHash = -1.0f;
        content->refresh();
    }
    else if (result == presetsItem)
    {
        showPresetsMenu (content->processor.presets, &content->settingsButton, [content]
        {
            if (content != nullptr)
                content->refresh();
        });
    }
    else if (result == resetOrderItem)
    {
        content->processor.setChainOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
        content->refresh();
    }
    else if (result == webItem)
    {
        outsideCalls().openUrl (juce::URL (makerWebAddress));
    }
}

} // namespace veltra::ui
