#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltra
{
class PresetManager;

namespace ui
{
// Item ids of the presets menu: factory preset i is i + 1, user file i is firstUserItem + i.
constexpr int firstUserItem = 1000;
constexpr int maxUserItems = 4000;   // so that user ids stay below savePresetItem
constexpr int savePresetItem = 5000;
constexpr int openFolderItem = 5001;

// What a result of the presets menu acts on, copied when the menu is built.
struct PresetsMenuRequest
{
    PresetManager* presets = nullptr;
    juce::Array<juce::File> userFiles;   // at most maxUserItems, in menu order
    juce::Component::SafePointer<juce::Component> target;
    std::function<void()> onDone;
};

// The user preset files as the menu lists them: sorted, at most maxUserItems.
juce::Array<juce::File> presetMenuFiles();

// The menu's entries: "FACTORY", the factory presets, "MY PRESETS" and the files, then the two commands.
juce::PopupMenu buildPresetsMenu (const PresetManager& presets, const juce::Array<juce::File>& userFiles);

// Shows the menu at the target without waiting; onDone runs after a preset was loaded or saved.
void showPresetsMenu (PresetManager& presets, juce::Component* target, std::function<void()> onDone);

// Acts on the chosen item (0 when the menu was dismissed).
void presetsMenuResult (const PresetsMenuRequest& request, int result);

} // namespace ui
} // namespace veltra
