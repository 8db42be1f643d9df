// A host selecting a factory program through the bare VST3 interfaces: whichever way the program parameter
// reaches the plug-in, the host's view of every parameter (the controller's values, and the changes the
// processor reports in its output) must end equal to the values the plug-in now holds.
#include "HostInstance.h"

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
enum class Way
{
    controllerOnUiThread,     // the host's UI thread (the plug-in's message thread on Windows, not on Linux)
    controllerOnWorkerThread, // a thread of the host's that is not its UI thread
    controllerAndProcess,     // the controller, and the same change in the next block, as most hosts send it
    processThenController,    // the block first, the controller afterwards
    processOnly,              // only in the block's parameter changes
};

const char* nameOf (Way way)
{
    switch (way)
    {
        case Way::controllerOnUiThread:     return "controller on the UI thread";
        case Way::controllerOnWorkerThread: return "controller on a worker thread";
        case Way::controllerAndProcess:     return "controller and process";
        case Way::processThenController:    return "process, then controller";
        case Way::processOnly:              return "process only";
    }
    return "";
}

// Every table parameter whose host-side value differs from the plug-in's, with both values.
int countStale (const Instance& instance, const std::map<Vst::ParamID, double>& shown, const char* what)
{
    const auto held = instance.pluginValues();
    EXPECT_EQ (held.size(), veltra::getParamSpecs().size());
    int stale = 0;
    for (const auto& [id, value] : held)
    {
        const auto found = shown.find (id);
        if (found == shown.end() || std::abs (found->second - value) > 1.0e-5)
        {
            ++stale;
            ADD_FAILURE() << what << " of parameter " << id << " is "
                          << (found != shown.end() ? found->second : -1.0) << ", the plug-in holds " << value;
        }
    }
    return stale;
}
} // namespace

// Every way, ten programs each, with and without the host's run loop on its component handler (Linux; on
// Windows the host's UI thread serves JUCE's messages either way). The component handler holds its lock
// across every call into the plug-in, so a call back into it during one of them fails the test.
TEST (HostProgramSelection, HostSeesTheValuesOfEveryProgramWhicheverWayItIsSelected)
{
    for (const bool withRunLoop : runLoopCases)
    for (const auto way : { Way::controllerOnUiThread, Way::controllerOnWorkerThread, Way::controllerAndProcess,
                            Way::processThenController, Way::processOnly })
    {
        for (int program = 0; program < 10; ++program)
        {
            SCOPED_TRACE (std::string (nameOf (way)) + (withRunLoop ? ", with the host's run loop" : "")
                          + ", program " + std::to_string (program));
            Instance instance;
            std::string error;
            ASSERT_TRUE (instance.create (error, withRunLoop)) << error;

            // Another program first, so that every selection below is a real change.
            instance.hostSets (instance.programId, instance.programValue ((program + 5) % 10));
            instance.process();
            instance.idle();
            instance.handler.clear();

            const auto value = instance.programValue (program);
            const bool throughController = way != Way::processOnly;
            auto select = [&]
            {
                if (way == Way::processOnly || way == Way::processThenController || way == Way::controllerAndProcess)
                    instance.queueInput (instance.programId, value);
                if (way == Way::processThenController)
                    instance.process();
                if (throughController)
                    instance.selectProgram (value);
            };
            if (way == Way::controllerOnWorkerThread)
                onWorkerThread (select);
            else
                select();

            if (throughController)
            {
                // When the host's call returns, the controller already holds the program's values, and a host
                // selecting it on its UI thread has heard of those the program changed as edits.
                EXPECT_EQ (countStale (instance, instance.hostValues(), "controller value"), 0);
                EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (program));
                const auto held = instance.pluginValues();
                const auto edits = instance.handler.editsMade();
                EXPECT_EQ (edits.empty(), way == Way::controllerOnWorkerThread);
                for (const auto& edit : edits)
                    EXPECT_TRUE (held.count (edit.id) == 1 && std::abs (held.at (edit.id) - edit.value) <= 1.0e-5)
                        << "edit of parameter " << edit.id << " to " << edit.value;

                // Told to read them again once it is back in its loop, where it gives the plug-in a way to.
                if (restartComesBeforeTheNextBlock (withRunLoop))
                    EXPECT_TRUE (instance.idleUntilValuesRestart());
            }

            const auto reported = instance.process();
            instance.idle();
            const std::map<Vst::ParamID, double> changes (reported.begin(), reported.end());
            const auto held = instance.pluginValues();
            int wrong = 0;
            for (const auto& [id, v] : changes)
                if (held.count (id) == 1 && std::abs (held.at (id) - v) > 1.0e-5)
                {
                    ++wrong;
                    ADD_FAILURE() << "output change of parameter " << id << " to " << v << ", the plug-in holds " << held.at (id);
                }
            EXPECT_EQ (wrong, 0);
            if (throughController)   // every value is reported once, so a host that caches them is right too
                EXPECT_EQ (countStale (instance, changes, "output change"), 0);
            EXPECT_EQ (countStale (instance, instance.hostValues(), "controller value after a block"), 0);
        }
    }
}

// A program value far outside 0..1 is the last program (or the first), not an overflow; a value that names
// the program in place changes nothing and asks the host for nothing.
TEST (HostProgramSelection, ProgramValuesAreTakenOnTheirRange)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error, true)) << error;
    struct Case
    {
        double value;
        int program;
    };
    const Case cases[] = { { 1.0e30, 9 }, { -1.0e30, 0 }, { 2.0, 9 }, { -0.5, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("value " + std::to_string (c.value));
        instance.selectProgram (c.value);
        instance.process();
        instance.idle();
        EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (c.program));
        Vst::String128 shown {};
        instance.controller->getParamStringByValue (instance.programId, c.value, shown);
        EXPECT_EQ (toUtf8 (shown), instance.programName (c.program));
    }

    instance.selectProgram (instance.programValue (3));
    instance.process();
    instance.idle();
    instance.handler.clear();
    EXPECT_EQ (instance.selectProgram (instance.programValue (3) + 0.01), kResultOk);
    instance.idle();
    EXPECT_FALSE (instance.handler.restartedWith (Vst::kParamValuesChanged));
    EXPECT_TRUE (instance.handler.editsMade().empty());
    EXPECT_TRUE (instance.process().empty()) << "a value naming the current program reported changes";
}

// A new instance holds program 1, and its program parameter names it, as its state does.
TEST (HostProgramSelection, ANewInstanceNamesTheProgramItHolds)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error)) << error;
    const auto value = instance.controller->getParamNormalized (instance.programId);
    EXPECT_NEAR (value, instance.programValue (1), 1.0e-9);
    Vst::String128 shown {};
    instance.controller->getParamStringByValue (instance.programId, value, shown);
    EXPECT_EQ (toUtf8 (shown), "Deep Space Vocal");
    EXPECT_EQ (toUtf8 (shown), rootAttribute (instance.componentState(), "preset"));
    for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        instance.controller->getParameterInfo (i, info);
        if (info.id == instance.programId)
            EXPECT_NEAR (info.defaultNormalizedValue, instance.programValue (1), 1.0e-9);
    }
}

// A host that keeps its own copy of the values and redraws it only when the plug-in performs an edit or asks
// it to read every value again, as Ardour's generic editor does: each of the ten programs, picked one after
// the other with no block between, shows as the host's call returns, and still once the host is idle.
TEST (HostProgramSelection, AHostRedrawingOnlyOnEditsAndRestartsShowsEachProgramAtOnce)
{
    for (const bool withRunLoop : runLoopCases)
    {
        SCOPED_TRACE (withRunLoop ? "with the host's run loop" : "without the host's run loop");
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error, withRunLoop)) << error;
        // What the host read when it made the plug-in.
        auto shown = instance.hostValues();
        const auto redraw = [&]
        {
            for (const auto& edit : instance.handler.editsMade())
                shown[edit.id] = edit.value;
            if (instance.handler.restartedWith (Vst::kParamValuesChanged))
                shown = instance.hostValues();
            instance.handler.clear();
        };

        // The new instance holds program 1.
        for (const int program : { 0, 2, 3, 4, 5, 6, 7, 8, 9, 1 })
        {
            SCOPED_TRACE ("program " + std::to_string (program));
            instance.selectProgram (instance.programValue (program));
            redraw();
            EXPECT_EQ (countStale (instance, shown, "shown value as the call returns"), 0);
            instance.idle();
            redraw();
            EXPECT_EQ (countStale (instance, shown, "shown value once the host is idle"), 0);
        }
    }
}

#if SMTG_OS_LINUX
// A restart waiting on the host's run loop belongs to the component handler it was asked for: the same
// handler set again keeps it, and a timer that the host fires after the plug-in has unregistered it (from a
// list the host took before) sends nothing, to the old handler or the new one.
TEST (HostProgramSelection, ARestartWaitingOnTheRunLoopBelongsToItsHandler)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error, true)) << error;
    instance.selectProgram (instance.programValue (4));
    instance.controller->setComponentHandler (&instance.handler);
    EXPECT_TRUE (instance.idleUntilValuesRestart()) << "the same handler set again lost the restart";

    instance.handler.clear();
    instance.selectProgram (instance.programValue (6));
    const auto timers = instance.handler.timersRegistered();
    ASSERT_EQ (timers.size(), 1u);
    LockHoldingHandler other { uiThread };
    instance.controller->setComponentHandler (&other);
    EXPECT_TRUE (instance.handler.timersRegistered().empty());
    timers.front()->onTimer();
    EXPECT_FALSE (other.restartedWith (Vst::kParamValuesChanged));
    EXPECT_FALSE (instance.handler.restartedWith (Vst::kParamValuesChanged));
    instance.controller->setComponentHandler (&instance.handler);
    EXPECT_TRUE (other.faults().empty());
}
#endif
