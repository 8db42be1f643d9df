// The standalone program: JUCE's own standalone application and window, with the settings file they keep the
// audio setup and the plug-in's state in checked before JUCE reads it. A damaged one is moved aside, where the
// user can find it; the program then starts with its defaults and says so once its window shows. Compiled
// into the standalone program only (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP), never into the plug-in.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "../processor/SetAside.h"
#include "../processor/SettingsFileCheck.h"
#include "EditorAlert.h"

namespace veltra
{
namespace
{
const char* const setAsideSuffix = ".damaged";

// Where and how JUCE's standalone application keeps its settings.
juce::PropertiesFile::Options settingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif
    return options;
}

class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto notice = openSettings();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false);
        mainWindow->setVisible (true);

        if (notice.isNotEmpty())
        {
            auto* processor = mainWindow->getAudioProcessor();
            auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
            ui::createNotice ("Settings not loaded", notice, editor).release()->enterModalState (true, nullptr, true);
        }
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        if (settingsFile != nullptr)
            settingsFile->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // Checks the settings file and opens it with JUCE's PropertiesFile when it is safe (or not there). A damaged
    // one is moved aside first; should even that fail, the settings of this run are kept in memory only, so
    // that JUCE never reads it. What the user is to be told, or nothing.
    juce::String openSettings()
    {
        const auto options = settingsOptions (getApplicationName());
        const auto file = options.getDefaultFile();
        juce::String notice;
        if (checkSettingsFile (file) == SettingsFileState::damaged)
        {
            const auto setAsideAs = setAside (file, setAsideSuffix);
            if (setAsideAs == juce::File())
            {
                settings = &settingsOfThisRun;
                return "The settings file could not be read, nor moved aside, so the program started with its "
                       "default settings and will not save them:\n\n"
                       + file.getFullPathName();
            }
            notice = "The settings file could not be read, so the program started with its default settings. "
                     "The file was moved aside as:\n\n"
                     + setAsideAs.getFullPathName();
        }
        settingsFile = std::make_unique<juce::PropertiesFile> (file, options);
        settings = settingsFile.get();
        return notice;
    }

    std::unique_ptr<juce::PropertiesFile> settingsFile;
    juce::PropertySet settingsOfThisRun;
    juce::PropertySet* settings = nullptr;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace
} // namespace veltra

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new veltra::StandaloneApp();
}
