#include "HostedPlugin.h"

#include "processor/UserFolders.h"
#include "qel/Theme.h"
#include "tests/window/EditorPicture.h"
#include "tests/window/X11Screen.h"

#include <functional>

using namespace veltra::host;

namespace
{
// A bound that only catches a hang: under load, or under Wine starting its desktop, a window can take long
// to show and paint, and each wait below ends as soon as what it waits for is there.
constexpr int hangBoundMs = 2 * 60 * 1000;

// Runs the message loop until `done` holds, for at most `timeoutMs`: the plug-in's window, its timer and
// its paints all arrive through it.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return true;
}
} // namespace

// The plug-in's editor is a native window of its own inside the host's, so only the screen shows it.
TEST (HostEditorWindow, OpensOnScreenAtItsDesignSizeAndIsDrawn)
{
    if (! veltra::window::displayAvailable())
        GTEST_SKIP() << "no X display";
    veltra::window::ignoreXErrors();

    // No theme file: the editor opens in the default theme.
    veltra::getProductFolder().getChildFile ("tema.txt").deleteFile();
    const auto& theme = qel::themes[0];

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        // A plain window as a host opens for an editor; without a window manager it has no frame.
        juce::DocumentWindow window ("VELTRA NIMBO host", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);

        pumpUntil ([&] { return editor->isShowing() && editor->getWidth() == 1200; }, hangBoundMs);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 1200);
        EXPECT_EQ (editor->getHeight(), 700);

        // The first paint comes shortly after the window is mapped: look again until it is there.
        juce::Rectangle<int> area;
        juce::Image screen;
        juce::StringArray faults;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + hangBoundMs;
        do
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            area = editor->getScreenBounds();
            screen = veltra::window::toImage (veltra::window::captureScreen());
            faults = veltra::window::findDrawingFaults (screen, area, theme);
        } while (! faults.isEmpty() && juce::Time::getMillisecondCounterHiRes() < deadline);

        const auto picture = juce::File (VELTRA_SCREENSHOT_DIR).getChildFile ("vst3-editor-window.png");
        EXPECT_TRUE (veltra::window::savePng (screen, picture)) << picture.getFullPathName();
        EXPECT_TRUE (faults.isEmpty()) << "editor at " << area.toString() << " in " << picture.getFullPathName()
                                       << ":\n  " << faults.joinIntoString ("\n  ");

        window.clearContentComponent();
    }
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);   // the plug-in's window goes first
    plugin.reset();
}

// With the editor open, the host's run loop serves the plug-in's messages: a program the host selects reaches
// the values the host shows (its own copy) once its loop has run, without another block.
TEST (HostEditorWindow, SelectedProgramsReachTheHostWithTheEditorOpen)
{
    if (! veltra::window::displayAvailable())
        GTEST_SKIP() << "no X display";
    veltra::window::ignoreXErrors();

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        juce::DocumentWindow window ("VELTRA NIMBO host", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }, hangBoundMs));

        for (const int program : { 5, 0, 9, 2 })
        {
            SCOPED_TRACE ("program " + juce::String (program));
            plugin->setCurrentProgram (program);
            EXPECT_TRUE (pumpUntil ([&] { return countStaleShownValues (*plugin, false) == 0; }, hangBoundMs));
            EXPECT_EQ (countStaleShownValues (*plugin, true), 0);
            EXPECT_EQ (pluginStateXml (*plugin)->getStringAttribute ("preset"), plugin->getProgramName (program));
        }
        window.clearContentComponent();
    }
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);   // the plug-in's window goes first
    plugin.reset();
}
