// The plug-in driven through the bare VST3 interfaces in the order a host reopening a saved session uses:
// component and separate controller, connected, a component handler, no view, and every call after creation
// made from a thread of the host's own (not the plug-in's message thread).
#include "HostObjects.h"
#include "ModuleLoader.h"
#include "processor/ParamTable.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace veltra::hostseq;

namespace
{
std::string bundlePath = VELTRA_VST3_PATH;
LoadedModule module;

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Runs one step of the host on a thread of its own, as a host's worker or UI thread calls the plug-in.
void onHostThread (const std::function<void()>& work)
{
    std::thread thread (work);
    thread.join();
}

std::string toUtf8 (const Vst::TChar* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';
    return result;
}

// A table value in real units as the host's 0..1 value, the way the plug-in builds its ranges.
double toNormalised (const veltra::ParamSpec& spec, float value)
{
    const double proportion = (value - spec.minValue) / (double) (spec.maxValue - spec.minValue);
    if (spec.kind != veltra::Float || spec.centreValue <= 0.0f)
        return proportion;
    const double skew = std::log (0.5) / std::log ((spec.centreValue - spec.minValue) / (double) (spec.maxValue - spec.minValue));
    return std::pow (proportion, skew);
}

const veltra::ParamSpec& specOf (const char* id)
{
    for (const auto& spec : veltra::getParamSpecs())
        if (std::strcmp (spec.id, id) == 0)
            return spec;
    throw std::runtime_error (std::string ("no parameter ") + id);
}

// The "id"/"value" pairs of the plug-in's state inside a component state.
std::map<std::string, std::string> stateValues (const std::vector<char>& bytes)
{
    const std::string text (bytes.begin(), bytes.end());
    std::map<std::string, std::string> values;
    for (size_t at = text.find ("<PARAM "); at != std::string::npos; at = text.find ("<PARAM ", at + 1))
    {
        const auto end = text.find ("/>", at);
        const auto element = text.substr (at, end - at);
        auto attribute = [&element] (const char* name)
        {
            const auto key = std::string (" ") + name + "=\"";
            const auto start = element.find (key);
            if (start == std::string::npos)
                return std::string();
            const auto from = start + key.size();
            return element.substr (from, element.find ('"', from) - from);
        };
        values[attribute ("id")] = attribute ("value");
    }
    return values;
}

// An attribute of the state's root element ("preset", "version", "order").
std::string rootAttribute (const std::vector<char>& bytes, const char* name)
{
    const std::string text (bytes.begin(), bytes.end());
    const auto root = text.find ("<VELTRA ");
    if (root == std::string::npos)
        return {};
    const auto key = std::string (" ") + name + "=\"";
    const auto at = text.find (key, root);
    if (at == std::string::npos || at > text.find ('>', root))
        return {};
    const auto from = at + key.size();
    return text.substr (from, text.find ('"', from) - from);
}

// One plug-in instance as a host holds it.
struct Instance
{
    HostApplication host;
    RecordingHandler handler;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

    std::vector<Vst::ParamID> ids;
    Vst::ParamID programId = Vst::kNoParamId;
    Vst::ParamID bypassId = Vst::kNoParamId;
    int numPrograms = 0;

    ParameterChanges input { 512 }, output { 512 };
    std::vector<float> channels[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    int64_t played = 0;

    // Created, initialised, connected, synchronised and processing, as on the host's main thread.
    bool create (std::string& error)
    {
        TUID componentId {};
        bool found = false;
        for (int32 i = 0; i < module.factory->countClasses() && ! found; ++i)
        {
            PClassInfo info {};
            if (module.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (componentId, info.cid, sizeof (TUID));
                found = true;
            }
        }
        if (! found)
            return (error = "no audio effect class"), false;

        if (module.factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component) != kResultOk || component == nullptr)
            return (error = "no component"), false;
        if (component->initialize (&host) != kResultOk)
            return (error = "component initialize failed"), false;
        if (component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor) != kResultOk)
            return (error = "component is no audio processor"), false;

        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk)
            return (error = "no controller class"), false;
        if (module.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk || controller == nullptr)
            return (error = "no controller"), false;
        if (controller->initialize (&host) != kResultOk)
            return (error = "controller initialize failed"), false;

        if (component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint) != kResultOk
            || controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint) != kResultOk)
            return (error = "no connection points"), false;
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            ids.push_back (info.id);
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programId = info.id;
                numPrograms = info.stepCount + 1;
            }
            if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
                bypassId = info.id;
        }
        if (programId == Vst::kNoParamId || numPrograms < 2 || bypassId == Vst::kNoParamId)
            return (error = "no program or bypass parameter"), false;

        // The host hands the controller the component's state once, as it does for a new instance.
        MemoryStream state;
        component->getState (&state);
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&state);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        if (processor->setupProcessing (setup) != kResultOk)
            return (error = "setupProcessing failed"), false;
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->setActive (true);
        processor->setProcessing (true);
        return true;
    }

    ~Instance()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            processor->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->setActive (false);
            component->terminate();
            component->release();
        }
    }

    double programValue (int program) const { return program / (double) (numPrograms - 1); }

    // A change the host makes itself: on the controller at once, and to the processor with the next block.
    void hostSets (Vst::ParamID id, double value)
    {
        controller->setParamNormalized (id, value);
        queueInput (id, value);
    }

    void queueInput (Vst::ParamID id, double value)
    {
        int32 index = 0, point = 0;
        if (auto* queue = input.addParameterData (id, index))
            queue->addPoint (0, value, point);
    }

    // One block of a quiet tone with the queued changes; the plug-in's output changes are returned as
    // (id, last value) and then applied back to the controller, as a host takes them.
    std::vector<std::pair<Vst::ParamID, double>> process()
    {
        for (int i = 0; i < blockSize; ++i)
            channels[0][(size_t) i] = channels[1][(size_t) i] = 0.1f * (float) std::sin (0.05 * (double) (played + i));
        played += blockSize;

        float* inPointers[2] = { channels[0].data(), channels[1].data() };
        Vst::AudioBusBuffers in, out;
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = inPointers;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &input;
        data.outputParameterChanges = &output;
        processor->process (data);
        input.clear();

        std::vector<std::pair<Vst::ParamID, double>> changes;
        for (int32 i = 0; i < output.getParameterCount(); ++i)
        {
            auto* queue = output.getParameterData (i);
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue->getPointCount() > 0 && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue)
                changes.emplace_back (queue->getParameterId(), value);
        }
        output.clear();
        for (const auto& [id, value] : changes)
            controller->setParamNormalized (id, value);
        return changes;
    }

    std::vector<char> componentState() const
    {
        MemoryStream state;
        component->getState (&state);
        return state.bytes;
    }

    std::vector<char> controllerState() const
    {
        MemoryStream state;
        controller->getState (&state);
        return state.bytes;
    }

    std::map<Vst::ParamID, double> hostValues() const
    {
        std::map<Vst::ParamID, double> values;
        for (auto id : ids)
            values[id] = controller->getParamNormalized (id);
        return values;
    }

    std::string programName (int program) const
    {
        Vst::String128 name {};
        controller->getParamStringByValue (programId, programValue (program), name);
        return toUtf8 (name);
    }
};

struct Edit
{
    const char* id;
    float value;
};

// Knobs turned after the program was picked: each away from its value in every program used below.
const Edit sessionEdits[] = {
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
        const auto& specs = veltra::getParamSpecs();
        for (const auto& e : sessionEdits)
        {
            const auto index = (size_t) (&specOf (e.id) - specs.data());
            instance.hostSets (instance.ids[index], toNormalised (specOf (e.id), e.value));
        }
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
                instance.controller->setParamNormalized (instance.programId, instance.programValue (program));
            for (const auto& [id, value] : saved.hostValues)
                instance.queueInput (id, value);

            MemoryStream component, controller;
            component.bytes = saved.component;
            controller.bytes = saved.controller;
            instance.component->setState (&component);
            component.seek (0, IBStream::kIBSeekSet, nullptr);
            instance.controller->setComponentState (&component);
            instance.controller->setState (&controller);
            if (programAfterStates)
                instance.controller->setParamNormalized (instance.programId, instance.programValue (program));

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
    ::testing::InitGoogleTest (&argc, argv);
    if (argc > 1)
        bundlePath = argv[1];

    std::string error;
    if (! openModule (bundlePath, module, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    int result = 1;
    {
        // One instance lives through the whole run, as in a host with the plug-in in several tracks: without
        // it, the module would shut its libraries down after each test's last instance and start them again.
        Instance resident;
        if (! resident.create (error))
        {
            std::fprintf (stderr, "%s\n", error.c_str());
            closeModule (module);
            return 1;
        }
        result = RUN_ALL_TESTS();
    }
    closeModule (module);
    return result;
}
