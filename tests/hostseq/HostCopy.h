#pragma once

// A host that keeps its own copy of every value, as Ardour 7 does: the copy is the host's view of the plug-in
// (what it shows, saves beside the state and compares). The copy takes:
// - the host's own sets at once, and queues them for the next block;
// - each edit the plug-in tells it (performEdit) at once, and queues it too: the host sets the edits it has
//   heard at the start of its next block, in the block's input and in its copy, after whatever it queued
//   meanwhile (Ardour's edits go through a queue that its process thread empties);
// - the changes the processor reports after each block;
// - the controller's values when asked to read them again, or when the controller says it has taken a
//   restored component state; a value taken from the controller is queued for the processor too.
// The copy owns the handler's lists of edits and restarts: it reads and clears them.
#include "HostInstance.h"

namespace veltra::hostseq
{
struct HostCopy
{
    Instance& instance;
    std::map<Vst::ParamID, double> values;
    // The factory program the host last selected, -1 for none (or a preset of its own since): what Ardour
    // saves as the session's last preset and selects again first when it reopens the session.
    int program = -1;

    explicit HostCopy (Instance& i) : instance (i)
    {
        // Every parameter but the program one, which Ardour keeps out of its list.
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
        set (instance.idOf (id), toNormalised (specOf (id), value));
    }

    // A factory program picked in the host: on the controller's program parameter, and in the next block.
    void selectProgram (int index)
    {
        instance.hostSets (instance.programId, instance.programValue (index));
        program = index;
        hearEdits();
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

    // One block, with the edits heard since the last one set first; then the host idle.
    void block()
    {
        hearEdits();
        for (const auto& edit : heard)
        {
            instance.queueInput (edit.id, edit.value);
            take (edit.id, edit.value);
        }
        heard.clear();

        for (const auto& [id, value] : instance.process())
            take (id, value);
        instance.idle();
        hearEdits();
        if (instance.handler.restartedWith (Vst::kParamValuesChanged))
            takeFromController();
        instance.handler.clear();
        editsRead = 0;
    }

    // A few blocks, as a running engine gives.
    void run()
    {
        for (int i = 0; i < 3; ++i)
            block();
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
        bool synced = instance.restoreState (preset.first) == kResultOk;
        hearEdits();
        if (! preset.second.empty())
        {
            MemoryStream controller;
            controller.bytes = preset.second;
            synced = instance.controller->setState (&controller) == kResultOk || synced;
        }
        if (synced)
            takeFromController();
        program = -1;
    }

    // What a session keeps of the plug-in: the last factory program, the host's copy of the values and the
    // plug-in's state.
    struct Session
    {
        int program = -1;
        std::map<Vst::ParamID, double> values;
        std::vector<char> state;
    };

    Session saveSession() const { return { program, values, instance.componentState() }; }

    // A saved session reopened into this (new) instance, in Ardour's order: the program it names, on the
    // controller; every saved value on the controller and queued for the next block; the plug-in's state to
    // the component and the controller. With `blockAfterProgram`, the engine runs a block after the program.
    void reopen (const Session& session, bool blockAfterProgram = false)
    {
        if (session.program >= 0)
        {
            instance.selectProgram (instance.programValue (session.program));
            hearEdits();
            if (blockAfterProgram)
                block();
        }
        for (const auto& [id, value] : session.values)
        {
            instance.controller->setParamNormalized (id, value);
            instance.queueInput (id, value);
            values[id] = value;
        }
        loadPreset ({ session.state, {} });
        program = session.program;
    }

    // How many edits the plug-in has told the host since the copy last cleared the handler's list.
    size_t editsHeardSinceLastBlock() const { return editsRead; }

private:
    std::vector<LockHoldingHandler::Edit> heard;
    size_t editsRead = 0;

    void take (Vst::ParamID id, double value)
    {
        if (values.count (id) == 1)
            values[id] = value;
    }

    // The edits told since last looked: into the copy at once, and queued for the next block.
    void hearEdits()
    {
        const auto edits = instance.handler.editsMade();
        for (size_t i = editsRead; i < edits.size(); ++i)
        {
            take (edits[i].id, edits[i].value);
            heard.push_back (edits[i]);
        }
        editsRead = edits.size();
    }
};

// The values of `shown` that differ from the saved ones (those it has; the program's is not saved), each one
// reported as a failure.
inline int countDifferences (const std::map<Vst::ParamID, double>& shown,
                             const std::map<Vst::ParamID, double>& saved, const std::string& what)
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
} // namespace veltra::hostseq
