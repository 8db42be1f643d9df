#include "PresetsMenu.h"

#include "OutsideCalls.h"
#include "SaveDialog.h"
#include "../processor/PresetManager.h"

namespace veltra::ui
{
juce::Array<juce::File> presetMenuFiles()
{
    auto files = getUserPresetFiles();
    if (files.size() > maxUserItems)
        files.removeRange (maxUserItems, files.size() - maxUserItems);
    return files;
}

juce::PopupMenu buildPresetsMenu (const PresetManager& presets, const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu menu;
    const auto& current = presets.currentPresetName;

    menu.addSectionHeader ("FACTORY");
    int id = 1;
    for (const auto& preset : presets.factoryPresets)
    {
        menu.addItem (id, preset.name, true, preset.name == current);
        ++id;
    }

    const int numUser = juce::jmin (userFiles.size(), maxUserItems);
    if (numUser > 0)
    {
        menu.addSectionHeader ("MY PRESETS");
        for (int i = 0; i < numUser; ++i)
        {
            const auto name = userFiles.getReference (i).getFileNameWithoutExtension();
            menu.addItem (firstUserItem + i, name, true, name == current);
        }
    }

    menu.addSeparator();
    menu.addItem (savePresetItem, "Save preset...");
    menu.addItem (openFolderItem, "Open presets folder");
    return menu;
}

void showPresetsMenu (PresetManager& presets, juce::Component* target, std::function<void()> onDone)
{
    PresetsMenuRequest request { &presets, presetMenuFiles(), target, std::move (onDone) };

    auto menu = buildPresetsMenu (presets, request.userFiles);
    if (target != nullptr)
        menu.setLookAndFeel (&target->getLookAndFeel());

    outsideCalls().showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (target),
                             [request = std::move (request)] (int result) { presetsMenuResult (request, result); });
}

void presetsMenuResult (const PresetsMenuRequest& request, int result)
{
    if (request.presets == nullptr)
        return;
    auto& presets = *request.presets;

    if (result >= 1 && result < firstUserItem)
    {
        presets.loadFactoryPreset (result - 1);
        if (request.onDone)
            request.onDone();
    }
    else if (result >= firstUserItem && result < savePresetItem)
    {
        const int index = result - firstUserItem;
        presets.loadPresetFile (index < request.userFiles.size() ? request.userFiles.getReference (index)
                                                                 : juce::File());
        if (request.onDone)
            request.onDone();
    }
    else if (result == savePresetItem)
    {
        launchSaveDialog (presets, request.target.getComponent(), request.onDone);
    }
    else if (result == openFolderItem)
    {
        const auto folder = getPresetsFolder();
        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
            outsideCalls().openFolder (folder);
    }
}

} // namespace veltra::ui
