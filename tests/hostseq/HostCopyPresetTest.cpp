// A user preset saved and loaded back in a host that keeps its own copy of every value, as Ardour 7 does: the
// copy starts at each parameter's default and is the host's view of the plug-in (what it shows, saves beside
// the state and compares). Whatever the plug-in holds must reach that copy, or the preset saved from it is
// not what the user saw, and a load must leave both the copy and the plug-in as the preset was saved.
#include "HostInstance.h"

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
// The host's copy of the values of every parameter but the program one (which Ardour keeps out of its list).
// It takes the host's own sets at once (and queues them for the next block), the changes the processor reports
// after each block, and the controller's values when asked to read them again or when the controller says it
// has taken a loaded component state; a value taken from the controller is queued for the processor too, after
// whatever the host still had queued.
struct HostCopy
{
    Instance& instance;
    std::map<Vst::ParamID, double> values;

    explicit HostCopy (Instance& i) : instance (i)
    {
        for (int32 index = 0; index < instance.controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            instance.controller->getParameterInfo (index, info);
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
                values[info.id] = info.defaultNormalizedValue;
        }
    }

    void set (Vst::ParamID id, double value)
    {
        values[id] = value;
        instance.hostSets (id, value);
    }

    void setReal (const char* id, float value)
    {
        const auto& specs = veltra::getParamSpecs();
        set (instance.ids[(size_t) (&specOf (id) - specs.data())], toNormalised (specOf (id), value));
    }

    void takeFromController()
    {
        for (auto& [id, value] : values)
        {
            const auto shown = instance.controller->getParamNormalized (id);
            if (shown != value)
            {
                value = shown;
                instance.queueInput (id, shown);
            }
        }
    }

    // A few blocks with the host idle between them, as a running engine gives.
    void run()
    {
        for (int block = 0; block < 3; ++block)
        {
            for (const auto& [id, value] : instance.process())
                if (values.count (id) == 1)
                    values[id] = value;
            instance.idle();
            if (instance.handler.restartedWith (Vst::kParamValuesChanged))
                takeFromController();
            instance.handler.clear();
        }
    }

    // What the host saves as a preset: the component's state, and the controller's where it gives one.
    std::pair<std::vector<char>, std::vector<char>> savePreset() const
    {
        MemoryStream controller;
        const bool withController = instance.controller->getState (&controller) == kResultOk;
        return { instance.componentState(), withController ? controller.bytes : std::vector<char>() };
    }

    void loadPreset (const std::pair<std::vector<char>, std::vector<char>>& preset)
    {
        MemoryStream component, controller;
        component.bytes = preset.first;
        controller.bytes = preset.second;
        instance.component->setState (&component);
        component.seek (0, IBStream::kIBSeekSet, nullptr);
        bool synced = instance.controller->setComponentState (&component) == kResultOk;
        if (! controller.bytes.empty())
            synced = instance.controller->setState (&controller) == kResultOk || synced;
        if (synced)
            takeFromController();
    }
};

// The values of `shown` that differ from the saved ones (those it has; the program's is not saved).
int countDifferences (const std::map<Vst::ParamID, double>& shown, const std::map<Vst::ParamID, double>& saved,
                      const char* what)
{
    int differing = 0;
    for (const auto& [id, value] : shown)
    {
        const auto found = saved.find (id);
        if (found != saved.end() && std::abs (found->second - value) > 1.0e-5)
        {
            ++differing;
            ADD_FAILURE() << what << " of parameter " << id << " is " << value << ", saved " << found->second;
        }
    }
    return differing;
}
} // namespace

// The preset saved from a new instance (no program ever chosen) or after a program, loaded back over other
// values: with a block between the last edits and the load, and with the edits still queued for the next block
// when the load comes (the values the host takes from the loaded state go after them), with and without the
// host's run loop on its component handler (Linux).
TEST (HostCopyPreset, SavedPresetLoadsBackAsSaved)
{
    for (const bool withRunLoop : runLoopCases)
    for (const int programFirst : { -1, 4 })
    for (const bool blockBeforeLoad : { true, false })
    {
        SCOPED_TRACE ((programFirst < 0 ? std::string ("new instance") : "program " + std::to_string (programFirst))
                      + (blockBeforeLoad ? ", a block before the load" : ", the edits still queued at the load")
                      + (withRunLoop ? ", with the host's run loop" : ""));
        Instance instance;
        std::string error;
        ASSERT_TRUE (instance.create (error, withRunLoop)) << error;
        HostCopy host (instance);
        host.run();
        if (programFirst >= 0)
        {
            instance.hostSets (instance.programId, instance.programValue (programFirst));
            host.run();
        }

        host.setReal ("m_vol", -6.0f);
        host.setReal ("flt_cut", 800.0f);
        host.run();
        const auto saved = host.values;
        EXPECT_EQ (host.values.size(), veltra::getParamSpecs().size() + 1) << "the table's parameters and the bypass";
        EXPECT_EQ (countDifferences (instance.pluginValues(), saved, "the plug-in's value at the save"), 0);
        const auto preset = host.savePreset();

        host.setReal ("m_vol", -12.0f);
        host.setReal ("sat_drive", 0.9f);
        host.setReal ("dly_note", 3.0f);
        if (blockBeforeLoad)
            host.run();
        ASSERT_NE (host.values, saved) << "the host shows the preset already, so loading it proves nothing";

        host.loadPreset (preset);
        EXPECT_EQ (countDifferences (host.values, saved, "the host's copy when the load returns"), 0);
        host.run();
        EXPECT_EQ (countDifferences (host.values, saved, "the host's copy"), 0);
        EXPECT_EQ (countDifferences (instance.pluginValues(), saved, "the plug-in's value"), 0);
        EXPECT_EQ (countDifferences (instance.hostValues(), saved, "the controller's value"), 0);
    }
}
