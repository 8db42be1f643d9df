// Starts the standalone program on the X display it is given, once for each thing its settings file may be
// (SettingsCases.h): each time it waits for the window, checks that the editor in it is drawn (after the
// notice about damaged settings, when they were, has been closed), closes the window and checks that the
// program ended by itself, wrote its settings and set aside every damaged file without replacing an earlier
// one. The first screenshot is kept. Exit 0 passed, 1 failed, 77 skipped (no display).
#include "ChildProgram.h"
#include "EditorPicture.h"
#include "SettingsCases.h"
#include "X11Screen.h"
#include "qel/Theme.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
constexpr int skipped = 77;
constexpr int designWidth = 1200, designHeight = 700;
const char* const windowTitle = "VELTRA NIMBO";
const char* const noticeTitle = "Settings not loaded";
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
constexpr int endingBudgetMs = 2 * 60 * 1000;    // from closing the window (or asking the program to end) to its end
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

// What must happen in one start of the program: its window shows the editor drawn, after a notice about
// the settings when they were damaged (and no notice otherwise); closed as a user would close it, the program
// ends by itself. An empty text when all that happened, or else what went wrong.
juce::String checkOneStart (const juce::File& program, bool noticeDue, const juce::File& picture)
{
    veltra::window::ChildProgram child;
    const auto finish = [&] (const juce::String& fault)
    {
        if (! child.end (endingBudgetMs))
            std::cerr << "the program did not end within " << endingBudgetMs / 1000 << " s of being asked to"
                      << std::endl;
        return fault;
    };
    if (! child.start (program.getFullPathName().toStdString()))
        return finish ("could not start " + program.getFullPathName());

    // The window is looked up again on every try: it may be mapped before it has its final size and place.
    std::optional<veltra::window::ScreenRect> window;
    bool noticeShown = false;
    const auto budget = juce::String (showingBudgetMs / 1000) + " s";
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + showingBudgetMs;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (! child.isRunning())
            return finish ("the program ended before showing its window, " + child.howItEnded());
        juce::Thread::sleep (lookEveryMs);
        window = veltra::window::findViewableWindow (windowTitle);
        noticeShown = veltra::window::findViewableWindow (noticeTitle).has_value();
        if (window && hasEditorSize (*window) && (noticeShown || ! noticeDue))
            break;
    }
    if (! window)
        return finish ("no window titled \"" + juce::String (windowTitle) + "\" within " + budget);
    if (! hasEditorSize (*window))
        return finish ("the window is " + describe (*window) + " after " + budget
                       + ", too small or too wide for the editor's 1200 x 700");
    if (noticeDue && ! noticeShown)
        return finish ("no notice titled \"" + juce::String (noticeTitle) + "\" within " + budget);

    if (noticeDue)
    {
        if (! veltra::window::askToClose (noticeTitle))
            return finish ("the notice could not be asked to close");
        while (veltra::window::findViewableWindow (noticeTitle) && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (lookEveryMs);
        if (veltra::window::findViewableWindow (noticeTitle))
            return finish ("the notice was still there " + budget + " after the start, though asked to close");
    }

    // Its first paint follows the mapping; the editor is drawn again where the notice was.
    juce::Image screen;
    juce::StringArray faults { "not looked at yet" };
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (! child.isRunning())
            return finish ("the program ended before its editor was drawn, " + child.howItEnded());
        window = veltra::window::findViewableWindow (windowTitle);
        if (window)
        {
            screen = veltra::window::toImage (veltra::window::captureScreen());
            faults = veltra::window::findDrawingFaults (screen, editorArea (*window), qel::themes[themeIndex]);
            if (faults.isEmpty())
                break;
        }
        juce::Thread::sleep (lookEveryMs);
    }
    if (picture != juce::File() && window)
    {
        if (! veltra::window::savePng (screen, picture))
            std::cerr << "could not write " << picture.getFullPathName() << std::endl;
        std::cout << "window " << describe (*window) << "; screenshot " << picture.getFullPathName() << std::endl;
    }
    if (! faults.isEmpty())
        return finish ("the editor is not drawn as expected after " + budget + ":\n  " + faults.joinIntoString ("\n  "));
    // A notice is shown before the window's first paint: by now it would be there.
    if (! noticeDue && veltra::window::findViewableWindow (noticeTitle))
        return finish ("a notice about the settings, which were fine");

    // Closed as by its close button, the program saves its settings and ends.
    if (! veltra::window::askToClose (windowTitle))
        return finish ("the window could not be asked to close");
    if (! child.waitForEnd (endingBudgetMs))
        return finish ("the program did not end within " + juce::String (endingBudgetMs / 1000)
                       + " s of its window being closed");
    if (child.howItEnded() != "exit code 0")
        return finish ("the program ended with " + child.howItEnded() + " once its window was closed");
    return {};
}

// The names damaged settings files are moved aside under, in turn.
juce::File setAsideName (const juce::File& settings, int n)
{
    return settings.getSiblingFile (settings.getFileName() + ".damaged" + (n == 1 ? juce::String() : "-" + juce::String (n)));
}

// The settings file a program writes when it ends: JUCE's XML of the values, the plug-in's state among them.
bool isWrittenSettingsFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > (1 << 20))
        return false;
    const auto text = file.loadFileAsString();
    return text.contains ("<PROPERTIES>") && text.contains ("name=\"filterState\"");
}

int run (const juce::File& program, const juce::File& picture, juce::File settings)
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
    if (settings == juce::File())
        settings = home.getChildFile (".config/VELTRA NIMBO.settings");

    // What each damaged file planted was, to be found again under its set-aside name after every later start.
    std::vector<std::pair<juce::File, juce::String>> setAside;
    const auto check = [&]() -> juce::String
    {
        const auto& cases = veltra::window::settingsCases();
        for (const auto& c : cases)
        {
            const auto startedAt = juce::Time::getMillisecondCounterHiRes();
            if (! veltra::window::plant (c, settings))
                return juce::String (c.what) + ": could not be put at " + settings.getFullPathName();
            const auto planted = veltra::window::describePath (settings);
            const auto fault = checkOneStart (program, c.isDamaged(), &c == &cases.front() ? picture : juce::File());
            if (fault.isNotEmpty())
                return juce::String (c.what) + ": " + fault;
            if (c.isDamaged())
                setAside.emplace_back (setAsideName (settings, (int) setAside.size() + 1), planted);
            for (const auto& [file, was] : setAside)
                if (veltra::window::describePath (file) != was)
                    return juce::String (c.what) + ": " + file.getFullPathName() + " is "
                         + veltra::window::describePath (file) + ", not " + was + " as set aside";
            if (setAsideName (settings, (int) setAside.size() + 1).exists())
                return juce::String (c.what) + ": more was set aside than the damaged files";
            if (! isWrittenSettingsFile (settings))
                return juce::String (c.what) + ": no settings file written at " + settings.getFullPathName()
                     + " (there is " + veltra::window::describePath (settings) + ")";
            std::cout << "ok: " << c.what << " ("
                      << juce::String ((juce::Time::getMillisecondCounterHiRes() - startedAt) / 1000.0, 1) << " s)"
                      << std::endl;
        }
        return {};
    };
    const auto fault = check();
    home.deleteRecursively();
    if (fault.isNotEmpty())
        return fail (fault);
    std::cout << "the editor is drawn at every start, the damaged settings were set aside and reported" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " <standalone program> <screenshot.png> [<settings file>]" << std::endl
                  << "(the settings file is where the program keeps its settings; by default the one under the fresh"
                  << " HOME it is given)" << std::endl;
        return 2;
    }
    if (! veltra::window::displayAvailable())
    {
        std::cout << "skipped: no X display" << std::endl;
        return skipped;
    }
    veltra::window::ignoreXErrors();
    veltra::window::makeWindowManagerAtoms();
    return run (juce::File (juce::String (argv[1])), juce::File (juce::String (argv[2])),
                argc == 4 ? juce::File (juce::String (argv[3])) : juce::File());
}
