// Starts the standalone program on the X display it is given, waits for its window, takes a screenshot and
// checks that the editor in it is drawn, then asks the program to end. Exit 0 passed, 1 failed, 77 skipped
// (no display).
#include "ChildProgram.h"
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

// Bounds that only catch a hang: on a loaded machine a first start under Wine can take a long time, and
// the checks below end as soon as what they wait for is there.
constexpr int showingBudgetMs = 4 * 60 * 1000;   // from the start to a window of the right size, drawn
constexpr int endingBudgetMs = 2 * 60 * 1000;    // from asking the program to end to its end
constexpr int lookEveryMs = 250;

bool hasEditorSize (const veltra::window::ScreenRect& window)
{
    return window.width >= designWidth && window.width <= designWidth + 20 && window.height >= designHeight;
}

juce::String describe (const veltra::window::ScreenRect& window)
{
    return juce::String (window.width) + " x " + juce::String (window.height) + " at " + juce::String (window.x)
         + ", " + juce::String (window.y);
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

    veltra::window::ChildProgram child;
    const auto finish = [&] (int result)
    {
        if (! child.end (endingBudgetMs))
            std::cerr << "the program did not end within " << endingBudgetMs / 1000 << " s of being asked to"
                      << std::endl;
        home.deleteRecursively();
        return result;
    };
    if (! child.start (program.getFullPathName().toStdString()))
        return finish (fail ("could not start " + program.getFullPathName()));

    // The window is looked up again on every try: it may be mapped before it has its final size and place,
    // and its first paint follows the mapping.
    std::optional<veltra::window::ScreenRect> window;
    juce::Image screen;
    juce::StringArray faults { "not looked at yet" };
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + showingBudgetMs;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (! child.isRunning())
            return finish (fail ("the program ended before showing its window, " + child.howItEnded()));
        juce::Thread::sleep (lookEveryMs);
        window = veltra::window::findViewableWindow (windowTitle);
        if (! window || ! hasEditorSize (*window))
            continue;
        screen = veltra::window::toImage (veltra::window::captureScreen());
        faults = veltra::window::findDrawingFaults (screen, editorArea (*window), qel::themes[themeIndex]);
        if (faults.isEmpty())
            break;
    }
    const auto budget = juce::String (showingBudgetMs / 1000) + " s";
    if (! window)
        return finish (fail ("no window titled \"" + juce::String (windowTitle) + "\" within " + budget));
    if (! hasEditorSize (*window))
        return finish (fail ("the window is " + describe (*window) + " after " + budget
                             + ", too small or too wide for the editor's 1200 x 700"));

    if (! veltra::window::savePng (screen, picture))
        std::cerr << "could not write " << picture.getFullPathName() << std::endl;
    std::cout << "window " << describe (*window) << "; screenshot " << picture.getFullPathName() << std::endl;
    if (! faults.isEmpty())
        return finish (fail ("the editor is not drawn as expected after " + budget + ":\n  "
                             + faults.joinIntoString ("\n  ")));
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
