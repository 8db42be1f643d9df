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
    controllerOnHostThread,   // a host's UI thread that is not the plug-in's message thread
    controllerOnCreatingThread,   // the thread that created the instance (the plug-in's own on some platforms)
    controllerAndProcess,     // the controller, and the same change in the next block, as most hosts send it
    processThenController,    // the block first, the controller afterwards
    processOnly,              // only in the block's parameter changes
};

const char* nameOf (Way way)
{
    switch (way)
    {
        case Way::controllerOnHostThread:     return "controller on a host thread";
        case Way::controllerOnCreatingThread: return "controller on the creating thread";
        case Way::controllerAndProcess:       return "controller and process";
        case Way::processThenController:      return "process, then controller";
        case Way::processOnly:                return "process only";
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

TEST (HostProgramSelection, HostSeesTheValuesOfEveryProgramWhicheverWayItIsSelected)
{
    for (const auto way : { Way::controllerOnHostThread, Way::controllerOnCreatingThread, Way::controllerAndProcess,
                            Way::processThenController, Way::processOnly })
    {
        for (int program = 0; program < 10; ++program)
        {
            SCOPED_TRACE (std::string (nameOf (way)) + ", program " + std::to_string (program));
            Instance instance;
            std::string error;
            ASSERT_TRUE (instance.create (error)) << error;

            // Another program first, so that every selection below is a real change.
            onHostThread ([&]
            {
                instance.hostSets (instance.programId, instance.programValue ((program + 5) % 10));
                instance.process();
            });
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
            if (way == Way::controllerOnCreatingThread)
                select();
            else
                onHostThread (select);

            if (throughController)
            {
                // Before any further block: the controller already holds the program's values, and the host
                // has been told to read them again.
                EXPECT_TRUE (instance.handler.restartedWith (Vst::kParamValuesChanged));
                EXPECT_EQ (countStale (instance, instance.hostValues(), "controller value"), 0);
                EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (program));
            }

            std::vector<std::pair<Vst::ParamID, double>> reported;
            onHostThread ([&] { reported = instance.process(); });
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
