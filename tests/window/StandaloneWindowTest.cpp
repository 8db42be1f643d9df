// Starts the standalone program on the X display it is given, waits for its window, takes a screenshot and
// checks that the editor in it is drawn. Exit 0 passed, 1 failed, 77 skipped (no display).
#include "EditorPicture.h"
#include "X11Screen.h"
#include "qel/Theme.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr int skipped = 77;
constexpr int designWidth = 1200, designHeight = 700;
const char* const windowTitle = "VELTRA NIMBO";
// Not the default theme, so the picture also shows that the program read the theme file.
constexpr int themeIndex = 3;   // "perla"

int fail (const juce::String& message)
{
    std::cerr << "FAIL: " << message << std::endl;
    return 1;
}

// The editor inside the standalone window: JUCE puts its title bar and the muted-input notice above it
// and an even border around the rest, so it sits centred at the bottom.
juce::Rectangle<int> editorArea (const veltra::window::ScreenRect& window)
{
    const int border = (window.width - designWidth) / 2;
    return { window.x + border, window.y + window.height - border - designHeight, designWidth, designHeight };
}

int run (const juce::File& program, const juce::File& picture)
{
    char homeTemplate[] = "/tmp/veltra-window-home-XXXXXX";
    if (mkdtemp (homeTemplate) == nullptr)
        return fail ("could not make a temporary home folder");
    const juce::File home (homeTemplate);
    const auto theme = home.getChildFile ("Documents/ORVENHAUS/VELTRA-NIMBO/tema.txt");
    theme.getParentDirectory().createDirectory();
    theme.replaceWithText (qel::themes[themeIndex].key);
    // Inherited by the program, so it keeps its settings, presets and window width in the fresh folder.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess child;
    const auto finish = [&] (int result)
    {
        child.kill();
        child.waitForProcessToFinish (5000);
        home.deleteRecursively();
        return result;
    };
    if (! child.start (juce::StringArray { program.getFullPathName() }, 0))
        return finish (fail ("could not start " + program.getFullPathName()));

    std::optional<veltra::window::ScreenRect> window;
    for (int waited = 0; waited < 20000 && ! window; waited += 100)
    {
        if (! child.isRunning())
            return finish (fail ("the program ended before showing its window, exit code "
                                 + juce::String ((int) child.getExitCode())));
        juce::Thread::sleep (100);
        window = veltra::window::findViewableWindow (windowTitle);
    }
    if (! window)
        return finish (fail ("no window titled \"" + juce::String (windowTitle) + "\" within 20 s"));
    if (window->width < designWidth || window->width > designWidth + 20 || window->height < designHeight)
        return finish (fail ("the window is " + juce::String (window->width) + " x " + juce::String (window->height)
                             + ", too small or too wide for the editor's 1200 x 700"));

    // The first paint follows the mapping shortly; look again until it is there.
    juce::Image screen;
    juce::StringArray faults;
    for (int waited = 0; waited < 5000; waited += 250)
    {
        juce::Thread::sleep (250);
        screen = veltra::window::toImage (veltra::window::captureScreen());
        faults = veltra::window::findDrawingFaults (screen, editorArea (*window), qel::themes[themeIndex]);
        if (faults.isEmpty())
            break;
    }
    if (! veltra::window::savePng (screen, picture))
        std::cerr << "could not write " << picture.getFullPathName() << std::endl;
    std::cout << "window " << window->width << " x " << window->height << " at " << window->x << ", " << window->y
              << "; screenshot " << picture.getFullPathName() << std::endl;
    if (! faults.isEmpty())
        return finish (fail ("the editor is not drawn as expected:\n  " + faults.joinIntoString ("\n  ")));
    std::cout << "the editor is drawn" << std::endl;
    return finish (0);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <standalone program> <screenshot.png>" << std::endl;
        return 2;
    }
    if (! veltra::window::displayAvailable())
    {
        std::cout << "skipped: no X display" << std::endl;
        return skipped;
    }
    veltra::window::ignoreXErrors();
    return run (juce::File (juce::String (argv[1])), juce::File (juce::String (argv[2])));
}
