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

// Whether the host hears of the program's values before the next block: where it offers a run loop, or where
// JUCE's message queue is served by its UI thread.
bool restartComesBeforeTheNextBlock (bool withRunLoop)
{
   #if defined(_WIN32)
    (void) withRunLoop;
    return true;
   #else
    return withRunLoop;
   #endif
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
   #if defined(_WIN32)
    const bool runLoopCases[] = { false };
   #else
    const bool runLoopCases[] = { false, true };
   #endif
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
                    instance.controller->setParamNormalized (instance.programId, value);
            };
            if (way == Way::controllerOnWorkerThread)
                onWorkerThread (select);
            else
                select();

            if (throughController)
            {
                // When the host's call returns, the controller already holds the program's values.
                EXPECT_EQ (countStale (instance, instance.hostValues(), "controller value"), 0);
                EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (program));

                // Told to read them again once it is back in its loop, where it gives the plug-in a way to.
                instance.idle();
                if (restartComesBeforeTheNextBlock (withRunLoop))
                    EXPECT_TRUE (instance.handler.restartedWith (Vst::kParamValuesChanged));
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
        instance.controller->setParamNormalized (instance.programId, c.value);
        instance.process();
        instance.idle();
        EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (c.program));
        Vst::String128 shown {};
        instance.controller->getParamStringByValue (instance.programId, c.value, shown);
        EXPECT_EQ (toUtf8 (shown), instance.programName (c.program));
    }

    instance.controller->setParamNormalized (instance.programId, instance.programValue (3));
    instance.process();
    instance.idle();
    instance.handler.clear();
    EXPECT_EQ (instance.controller->setParamNormalized (instance.programId, instance.programValue (3) + 0.01), kResultOk);
    instance.idle();
    EXPECT_FALSE (instance.handler.restartedWith (Vst::kParamValuesChanged));
    EXPECT_TRUE (instance.process().empty()) << "a value naming the current program reported changes";
}
