// The plug-in driven through the bare VST3 interfaces in the order a host reopening a saved session uses:
// component and separate controller, connected, a component handler, no view, and every call after creation
// made from a thread of the host's own (not the plug-in's message thread).
#include "HostInstance.h"

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
// Knobs turned after the program was picked: each away from its value in every program used below.
const RealValue sessionEdits[] = {
    { "sat_drive", 0.9f }, { "m_vol", -6.0f }, { "rev_mix", 0.61f }, { "dly_on", 1.0f }, { "flt_type", 1.0f },
};

struct SavedSession
{
    std::vector<char> component, controller;
    std::map<Vst::ParamID, double> hostValues;
};

// The session as the host saved it: the program picked, the knobs turned (and the host's own bypass on, when
// asked), a block after each step.
SavedSession saveSession (int program, bool hostBypass)
{
    SavedSession saved;
    Instance instance;
    std::string error;
    if (! instance.create (error))
    {
        ADD_FAILURE() << error;
        return saved;
    }
    onHostThread ([&]
    {
        instance.hostSets (instance.programId, instance.programValue (program));
        instance.process();
        for (const auto& e : sessionEdits)
            instance.hostSetsReal (e);
        if (hostBypass)
            instance.hostSets (instance.bypassId, 1.0);
        instance.process();
        saved.component = instance.componentState();
        saved.controller = instance.controllerState();
        saved.hostValues = instance.hostValues();
    });
    return saved;
}
} // namespace

TEST (HostSequence, ModuleHasTheControllerAndPrograms)
{
    Instance instance;
    std::string error;
    ASSERT_TRUE (instance.create (error)) << error;
    EXPECT_EQ (instance.numPrograms, 10);
    EXPECT_GE (instance.ids.size(), veltra::getParamSpecs().size());
}

// Reopening a saved session: program change through the controller, the saved values queued for the
// processor, the component's and the controller's state, one block. What the plug-in reports back and what
// it then holds must be the saved session, whichever program was saved (1 is the one a new instance has),
// also when the host's own bypass is on and the first block goes through the plug-in's bypassed path, and
// also when the host sets the program only after the states.
TEST (HostSequence, SessionReloadKeepsTheSavedValues)
{
    struct Case
    {
        int program;
        bool hostBypass;
        bool programAfterStates;
    };
    const Case cases[] = {
        { 0, false, false }, { 1, false, false }, { 5, false, false }, { 9, false, false },
        { 5, true, false },  { 0, false, true },  { 5, false, true },
    };
    for (const auto [program, hostBypass, programAfterStates] : cases)
    {
        SCOPED_TRACE ("program " + std::to_string (program) + (hostBypass ? ", host bypass on" : "")
                      + (programAfterStates ? ", program set after the states" : ""));
        const auto saved = saveSession (program, hostBypass);
        ASSERT_FALSE (saved.component.empty());
        const auto savedValues = stateValues (saved.component);
        ASSERT_EQ (savedValues.size(), veltra::getParamSpecs().size());

        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error)) << error;

        onHostThread ([&]
        {
            if (! programAfterStates)
                instance.selectProgram (instance.programValue (program));
            for (const auto& [id, value] : saved.hostValues)
                instance.queueInput (id, value);

            MemoryStream controller;
            controller.bytes = saved.controller;
            instance.restoreState (saved.component);
            instance.controller->setState (&controller);
            if (programAfterStates)
                instance.selectProgram (instance.programValue (program));

            int differing = 0;
            for (const auto& [id, value] : instance.process())
            {
                const auto found = saved.hostValues.find (id);
                if (found == saved.hostValues.end() || std::abs (found->second - value) > 1.0e-6)
                {
                    ++differing;
                    ADD_FAILURE() << "output change of parameter " << id << " to " << value << ", saved "
                                  << (found != saved.hostValues.end() ? found->second : -1.0);
                }
            }
            EXPECT_EQ (differing, 0) << "output changes that differ from the saved session";

            const auto restored = instance.componentState();
            const auto restoredValues = stateValues (restored);
            int reverted = 0;
            for (const auto& [id, value] : savedValues)
            {
                const auto found = restoredValues.find (id);
                if (found == restoredValues.end() || found->second != value)
                {
                    ++reverted;
                    ADD_FAILURE() << id << " is " << (found != restoredValues.end() ? found->second : "missing")
                                  << ", saved " << value;
                }
            }
            EXPECT_EQ (reverted, 0) << "values that differ from the saved session";
            // The same state, value by value: the parameter tree lists its entries in an order of its own.
            for (const char* attribute : { "preset", "version", "order" })
                EXPECT_EQ (rootAttribute (restored, attribute), rootAttribute (saved.component, attribute)) << attribute;

            for (const auto& [id, value] : instance.hostValues())
                EXPECT_NEAR (value, saved.hostValues.at (id), 1.0e-6) << "host value of parameter " << id;
        });
    }
}

// Every program can be picked from a fresh instance, program 0 (whose number the host's parameter starts
// away from) and program 1 (the one a new instance reports) included.
TEST (HostSequence, EveryProgramCanBeSelected)
{
    for (int program = 0; program < 10; ++program)
    {
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error)) << error;
        onHostThread ([&]
        {
            // Program 1 is where a new instance stands: leave it first, so that picking it is a real change.
            if (program == 1)
            {
                instance.hostSets (instance.programId, instance.programValue (2));
                instance.process();
            }
            instance.hostSets (instance.programId, instance.programValue (program));
            instance.process();
            EXPECT_EQ (rootAttribute (instance.componentState(), "preset"), instance.programName (program)) << "program " << program;
        });
    }
}

int main (int argc, char** argv)
{
    return veltra::hostseq::runWithModule (argc, argv, [] { return RUN_ALL_TESTS(); });
}
