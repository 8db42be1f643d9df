// The plug-in's editor open in an X11 window of the host's own, driven as a Linux host drives it: the view's
// frame offers the host's run loop (the component handler's), whose file descriptors and timers the host
// serves in its idle time on its UI thread, and the host selects programs and restores a state meanwhile.
// The component handler holds the host's lock across every call into the plug-in, the view's included, and
// must see no call inside one nor from another thread.
#include "HostInstance.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

// Last, so that Xlib's macros (None, Bool, Status...) reach none of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
} // namespace Steinberg

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// The host's own connection to the X server. Xlib's handler of errors is one for the whole process: a
// BadWindow for a window that is already gone must not end the program.
struct HostDisplay
{
    HostDisplay()
    {
        if (display != nullptr)
            previousHandler = XSetErrorHandler (ignoreXError);
    }

    ~HostDisplay()
    {
        if (display != nullptr)
        {
            XCloseDisplay (display);
            XSetErrorHandler (previousHandler);
        }
    }

    HostDisplay (const HostDisplay&) = delete;
    HostDisplay& operator= (const HostDisplay&) = delete;

    Display* const display = XOpenDisplay (nullptr);
    XErrorHandler previousHandler = nullptr;
};

// The window the host embeds the editor in: a colour of its own, so that what the editor paints shows.
struct HostWindow
{
    HostWindow (Display* d, int width, int height) : display (d)
    {
        XColor colour {};
        colour.red = 0xffff;
        colour.blue = 0xffff;
        colour.flags = DoRed | DoGreen | DoBlue;
        const auto screen = DefaultScreen (display);
        background = XAllocColor (display, DefaultColormap (display, screen), &colour) != 0 ? colour.pixel
                                                                                          : WhitePixel (display, screen);
        window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned) width,
                                      (unsigned) height, 0, background, background);
        XMapWindow (display, window);
        XSync (display, False);   // the editor's connection makes its window inside this one
    }

    ~HostWindow()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    void resize (int width, int height)
    {
        XResizeWindow (display, window, (unsigned) std::max (width, 1), (unsigned) std::max (height, 1));
        XSync (display, False);
    }

    std::vector<Window> children() const
    {
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
            result.assign (list, list + count);
        if (list != nullptr)
            XFree (list);
        return result;
    }

    // Whether the middle of the editor's window is viewable and shows something other than the host's
    // colour: the editor's window leaves the host's window as it was (no background of its own) until the
    // editor paints.
    bool editorHasPainted() const
    {
        const auto windows = children();
        if (windows.size() != 1)
            return false;
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, windows[0], &attributes) == 0 || attributes.map_state != IsViewable
            || attributes.width < 16 || attributes.height < 16)
            return false;
        XImage* image = XGetImage (display, windows[0], attributes.width / 2 - 8, attributes.height / 2 - 8, 16, 16,
                                   AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool painted = false;
        for (int y = 0; y < 16 && ! painted; ++y)
            for (int x = 0; x < 16 && ! painted; ++x)
                painted = XGetPixel (image, x, y) != background;
        XDestroyImage (image);
        return painted;
    }

    Display* const display;
    unsigned long background = 0;
    Window window = 0;
};

// The view's frame: it answers with the host's run loop, and resizes the host's window when the editor asks.
struct HostFrame : HostObject<HostFrame, IPlugFrame>
{
    HostFrame (Linux::IRunLoop& loopIn, HostPointer<IPlugView>& viewIn) : loop (loopIn), view (viewIn) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            loop.addRef();
            *obj = &loop;
            return kResultOk;
        }
        return HostObject::queryInterface (iid, obj);
    }

    tresult PLUGIN_API resizeView (IPlugView* asking, ViewRect* newSize) override
    {
        if (asking != view.get() || newSize == nullptr)
            return kInvalidArgument;
        if (window != nullptr)
            window->resize (newSize->getWidth(), newSize->getHeight());
        view->onSize (newSize);
        return kResultTrue;
    }

    Linux::IRunLoop& loop;
    HostPointer<IPlugView>& view;
    HostWindow* window = nullptr;
};

// The editor as the host opens it (created, framed, sized, attached to a window of the host's), removed and
// released when this goes.
struct OpenEditor
{
    OpenEditor (Instance& instance, Display* display) : view (instance.handler), frame (instance.handler, view)
    {
        *view.out() = instance.controller->createView (Vst::ViewType::kEditor);
        if (! view)
        {
            error = "the controller made no editor";
            return;
        }
        if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            error = "the editor does not go into an X11 window";
            return;
        }
        view->setFrame (&frame);
        ViewRect size {};
        if (view->getSize (&size) != kResultTrue || size.getWidth() <= 0 || size.getHeight() <= 0)
        {
            error = "the editor has no size";
            return;
        }
        window.emplace (display, size.getWidth(), size.getHeight());
        frame.window = &*window;
        attached = view->attached ((void*) window->window, kPlatformTypeX11EmbedWindowID) == kResultTrue;
        if (! attached)
            error = "the editor was not attached to the host's window";
    }

    ~OpenEditor() { release(); }

    OpenEditor (const OpenEditor&) = delete;
    OpenEditor& operator= (const OpenEditor&) = delete;

    // Removed from the host's window, whose child is gone when the call returns.
    void close()
    {
        attached = false;
        view->removed();
        EXPECT_TRUE (window->children().empty()) << "the editor's window outlived removed()";
    }

    // Removed if it is still attached, and released: the host holds the view no more.
    void release()
    {
        if (attached)
            close();
        if (view)
        {
            view->setFrame (nullptr);
            view->release();
            *view.out() = nullptr;
        }
    }

    HostPointer<IPlugView> view;
    HostFrame frame;
    std::optional<HostWindow> window;
    bool attached = false;
    std::string error;
};

// The host idles on its UI thread for a while, as it does between the user's actions.
void idleFor (Instance& instance, std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    instance.idleUntil ([end] { return std::chrono::steady_clock::now() >= end; });
}

// The parameters of `expected` whose value in `actual` is missing or another.
std::vector<Vst::ParamID> differing (const std::map<Vst::ParamID, double>& expected,
                                     const std::map<Vst::ParamID, double>& actual)
{
    std::vector<Vst::ParamID> ids;
    for (const auto& [id, value] : expected)
        if (actual.count (id) == 0 || std::abs (actual.at (id) - value) > 1.0e-5)
            ids.push_back (id);
    return ids;
}

// The parameters whose controller value is not the one the plug-in holds.
std::vector<Vst::ParamID> staleControllerValues (const Instance& instance)
{
    const auto held = instance.pluginValues();
    EXPECT_EQ (held.size(), veltra::getParamSpecs().size());
    return differing (held, instance.hostValues());
}

// The host idles until the editor has painted in its window, the host's run loop serving the plug-in's
// file descriptors.
void expectPainted (Instance& instance, OpenEditor& editor)
{
    EXPECT_TRUE (instance.idleUntil ([&]
    {
        return instance.handler.watchedDescriptors() > 0 && editor.window->editorHasPainted();
    })) << "the editor never painted in the host's window (descriptors watched: "
        << instance.handler.watchedDescriptors() << ", windows inside: " << editor.window->children().size() << ")";
}

// Told to read every value again once the host is back in its loop, and then holding the plug-in's values.
void expectValuesRestart (Instance& instance)
{
    EXPECT_TRUE (instance.idleUntilValuesRestart()) << "no kParamValuesChanged restart";
    EXPECT_EQ (staleControllerValues (instance), std::vector<Vst::ParamID> {});
}
} // namespace

// With the host's run loop offered by the component handler too, the restarts come through its timers;
// offered by the view's frame alone, through JUCE's message queue, which the host's loop now serves.
TEST (HostEditorSequence, ProgramsAndAStateWithTheEditorOpenCallTheHostOnlyFromItsLoop)
{
    const HostDisplay host;
    if (host.display == nullptr)
        GTEST_SKIP() << "no X display to open the editor on ($DISPLAY unset or refused)";

    for (const bool handlerOffersRunLoop : { true, false })
    {
        SCOPED_TRACE (handlerOffersRunLoop ? "run loop offered by the component handler and the frame"
                                           : "run loop offered by the frame alone");
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error, handlerOffersRunLoop)) << error;

        // The state restored later: a program and a knob away from it.
        instance.hostSets (instance.programId, instance.programValue (2));
        instance.process();
        instance.hostSetsReal ({ "sat_drive", 0.9f });
        instance.process();
        instance.idle();
        const auto saved = instance.componentState();
        const auto savedValues = instance.pluginValues();

        OpenEditor editor (instance, host.display);
        ASSERT_TRUE (editor.error.empty()) << editor.error;
        expectPainted (instance, editor);

        for (const int program : { 5, 8, 0 })
        {
            SCOPED_TRACE ("program " + std::to_string (program));
            instance.handler.clear();
            instance.selectProgram (instance.programValue (program));
            EXPECT_EQ (staleControllerValues (instance), std::vector<Vst::ParamID> {});
            EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (program));
            expectValuesRestart (instance);
        }

        {
            SCOPED_TRACE ("restored state");
            instance.handler.clear();
            instance.restoreState (saved);
            EXPECT_EQ (differing (savedValues, instance.pluginValues()), std::vector<Vst::ParamID> {});
            expectValuesRestart (instance);
        }

        for (int block = 0; block < 4; ++block)
        {
            SCOPED_TRACE ("block " + std::to_string (block));
            const auto reported = instance.process();
            instance.idle();
            const auto held = instance.pluginValues();
            for (const auto& [id, value] : reported)
                if (held.count (id) == 1)
                    EXPECT_NEAR (value, held.at (id), 1.0e-5) << "output change of parameter " << id;
            EXPECT_EQ (staleControllerValues (instance), std::vector<Vst::ParamID> {});
        }
        EXPECT_EQ (differing (savedValues, instance.pluginValues()), std::vector<Vst::ParamID> {});

        editor.close();
    }
}

// A component handler without a run loop, as JUCE's host and the SDK's example host have (they offer it on the
// view's frame alone): a restart after a change made with the editor open waits on JUCE's message queue, which
// the host's run loop serves through the view. Once the view is removed nothing serves that queue, and once the
// last view is released JUCE's own message thread does: a restart delivered there would reach the host from a
// thread that is not its UI thread, inside its release() call. Removing the view drops the waiting restart, and
// none is asked for while the view is removed; the host knows the values from the program's edits and from
// setComponentState's answer.
TEST (HostEditorSequence, NoRestartReachesTheHostOnceTheEditorHasLeftItsWindow)
{
    const HostDisplay host;
    if (host.display == nullptr)
        GTEST_SKIP() << "no X display to open the editor on ($DISPLAY unset or refused)";
    const auto noRestartFor = [] (Instance& instance, const char* when)
    {
        idleFor (instance, std::chrono::milliseconds (500));
        EXPECT_FALSE (instance.handler.restartedWith (Vst::kParamValuesChanged)) << "a restart " << when;
    };

    for (const bool restoreAState : { true, false })
    {
        SCOPED_TRACE (restoreAState ? "a state restored, the editor closed and released at once"
                                    : "program 5 selected, the editor closed and released at once");
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error)) << error;
        instance.hostSets (instance.programId, instance.programValue (2));
        instance.process();
        const auto saved = instance.componentState();
        instance.hostSets (instance.programId, instance.programValue (7));
        instance.process();
        instance.idle();

        OpenEditor editor (instance, host.display);
        ASSERT_TRUE (editor.error.empty()) << editor.error;
        expectPainted (instance, editor);
        instance.handler.clear();
        if (restoreAState)
            instance.restoreState (saved);
        else
            instance.selectProgram (instance.programValue (5));
        EXPECT_EQ (staleControllerValues (instance), std::vector<Vst::ParamID> {});
        editor.release();
        noRestartFor (instance, "after the editor's release");
    }

    {
        SCOPED_TRACE ("the editor removed but kept, program 7 selected, then the editor released");
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error)) << error;
        OpenEditor editor (instance, host.display);
        ASSERT_TRUE (editor.error.empty()) << editor.error;
        expectPainted (instance, editor);
        editor.close();
        instance.handler.clear();
        instance.selectProgram (instance.programValue (7));
        EXPECT_EQ (staleControllerValues (instance), std::vector<Vst::ParamID> {});
        for (int round = 0; round < 500; ++round)
            instance.idle();
        EXPECT_FALSE (instance.handler.restartedWith (Vst::kParamValuesChanged)) << "a restart with the editor removed";
        EXPECT_EQ (instance.handler.watchedDescriptors(), 0u);
        editor.release();
        noRestartFor (instance, "after the editor's release");
    }
}
