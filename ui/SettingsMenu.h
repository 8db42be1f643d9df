#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
class Content;

// Item ids of the settings menu: themes are firstThemeItem + index.
constexpr int presetsItem = 1;
constexpr int resetOrderItem = 2;
constexpr int webItem = 6;
constexpr int firstThemeItem = 100;

// The maker's page that the menu's last item opens.
extern const char* const makerWebAddress;

// "Tema" with the four themes (the current one ticked), "Presets...", the order reset and the web link.
juce::PopupMenu buildSettingsMenu();

// Shows the menu at the content's settings button without waiting.
void showSettingsMenu (Content& content);

// Acts on the chosen item; nothing once the content is gone.
void settingsMenuResult (juce::Component::SafePointer<Content> content, int result);

} // namespace veltra::ui
