#pragma once

// One plug-in instance as a host holds it, driven through the bare VST3 interfaces, and the helpers that read
// what it reports. The host's UI thread is the test program's main thread: it opens the module, creates the
// instances and makes every call unless a test says otherwise, as a host does. On Linux that is not the
// plug-in's message thread (JUCE runs one of its own while no editor is open); on Windows it is.
#include "HostObjects.h"
#include "ModuleLoader.h"
#include "processor/ParamTable.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace veltra::hostseq
{
// The bundle under test (the first argument of the test program replaces it) and its opened module.
inline std::string bundlePath = VELTRA_VST3_PATH;
inline LoadedModule module;

inline constexpr int blockSize = 512;
inline constexpr double sampleRate = 48000.0;

// Whether the component handler offers the host's run loop, for the tests that run both ways: on Linux with
// and without; on Windows there is none to offer, and the host's UI thread serves JUCE's messages either way.
#if defined(_WIN32)
inline constexpr bool runLoopCases[] = { false };
#else
inline constexpr bool runLoopCases[] = { false, true };
#endif

// Whether the host is asked to read every value again before the next block, once it is back in its loop:
// where it offers its run loop, or where JUCE's message queue is served by its UI thread.
inline bool restartComesBeforeTheNextBlock (bool withRunLoop)
{
   #if defined(_WIN32)
    (void) withRunLoop;
    return true;
   #else
    return withRunLoop;
   #endif
}

// The host's UI thread: the one that opened the module.
inline std::thread::id uiThread;

// Runs one step of the host on its UI thread, where hosts make their calls into the controller and the
// component (the tests run there already).
inline void onHostThread (const std::function<void()>& work)
{
    EXPECT_EQ (std::this_thread::get_id(), uiThread) << "a host step off the host's UI thread";
    work();
}

// Runs one step on a thread of the host's that is not its UI thread, as some hosts call the plug-in.
inline void onWorkerThread (const std::function<void()>& work)
{
    std::thread thread (work);
    thread.join();
}

// An interface of the plug-in's as the host holds it: a call made through -> counts as one of the host's
// calls into the plug-in until the whole expression has been evaluated, as a host that holds its lock across
// the call would have it.
template <typename Interface>
class HostPointer
{
public:
    class Call
    {
    public:
        Call (Interface* p, LockHoldingHandler& h) : pointer (p), handler (h) { handler.enterCall(); }
        ~Call() { handler.leaveCall(); }
        Call (const Call&) = delete;
        Call& operator= (const Call&) = delete;
        Interface* operator->() const { return pointer; }

    private:
        Interface* pointer;
        LockHoldingHandler& handler;
    };

    explicit HostPointer (LockHoldingHandler& h) : handler (h) {}

    Call operator->() const { return { pointer, handler }; }
    Interface* get() const { return pointer; }
    void** out() { return (void**) &pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    Interface* pointer = nullptr;
    LockHoldingHandler& handler;
};

inline std::string toUtf8 (const Vst::TChar* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';
    return result;
}

// A table value in real units as the host's 0..1 value, the way the plug-in builds its ranges.
inline double toNormalised (const veltra::ParamSpec& spec, float value)
{
    const double proportion = (value - spec.minValue) / (double) (spec.maxValue - spec.minValue);
    if (spec.kind != veltra::Float || spec.centreValue <= 0.0f)
        return proportion;
    const double skew = std::log (0.5) / std::log ((spec.centreValue - spec.minValue) / (double) (spec.maxValue - spec.minValue));
    return std::pow (proportion, skew);
}

inline const veltra::ParamSpec& specOf (const char* id)
{
    for (const auto& spec : veltra::getParamSpecs())
        if (std::strcmp (spec.id, id) == 0)
            return spec;
    throw std::runtime_error (std::string ("no parameter ") + id);
}

// A parameter's value in the table's real units, as a user sets it.
struct RealValue
{
    const char* id;
    float value;
};

// The "id"/"value" pairs of the plug-in's state inside a component state.
inline std::map<std::string, std::string> stateValues (const std::vector<char>& bytes)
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
inline std::string rootAttribute (const std::vector<char>& bytes, const char* name)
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
    LockHoldingHandler handler { uiThread };
    HostPointer<Vst::IComponent> component { handler };
    HostPointer<Vst::IAudioProcessor> processor { handler };
    HostPointer<Vst::IEditController> controller { handler };
    HostPointer<Vst::IConnectionPoint> componentPoint { handler };
    HostPointer<Vst::IConnectionPoint> controllerPoint { handler };

    std::vector<Vst::ParamID> ids;
    Vst::ParamID programId = Vst::kNoParamId;
    Vst::ParamID bypassId = Vst::kNoParamId;
    int numPrograms = 0;

    ParameterChanges input { 512 }, output { 512 };
    std::vector<float> channels[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    int64_t played = 0;

    // Created, initialised, connected, synchronised and processing, as on the host's UI thread. With
    // `withRunLoop`, the component handler offers the host's run loop (Linux).
    bool create (std::string& error, bool withRunLoop = false)
    {
        handler.offersRunLoop = withRunLoop;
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

        if (module.factory->createInstance (componentId, Vst::IComponent::iid, component.out()) != kResultOk || ! component)
            return (error = "no component"), false;
        if (component->initialize (&host) != kResultOk)
            return (error = "component initialize failed"), false;
        if (component->queryInterface (Vst::IAudioProcessor::iid, processor.out()) != kResultOk)
            return (error = "component is no audio processor"), false;

        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk)
            return (error = "no controller class"), false;
        if (module.factory->createInstance (controllerId, Vst::IEditController::iid, controller.out()) != kResultOk || ! controller)
            return (error = "no controller"), false;
        if (controller->initialize (&host) != kResultOk)
            return (error = "controller initialize failed"), false;

        if (component->queryInterface (Vst::IConnectionPoint::iid, componentPoint.out()) != kResultOk
            || controller->queryInterface (Vst::IConnectionPoint::iid, controllerPoint.out()) != kResultOk)
            return (error = "no connection points"), false;
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());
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
        if (processor)
        {
            processor->setProcessing (false);
            processor->release();
        }
        if (componentPoint && controllerPoint)
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }
        for (auto* point : { &componentPoint, &controllerPoint })
            if (*point)
                (*point)->release();
        if (controller)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component)
        {
            component->setActive (false);
            component->terminate();
            component->release();
        }

        // Every path of every test goes through a handler that would have hung a host holding its lock.
        std::ostringstream faults;
        for (const auto& fault : handler.faults())
            faults << "\n  " << fault;
        EXPECT_TRUE (faults.str().empty()) << "the plug-in called the host's component handler wrongly:" << faults.str();
    }

    // The host back in its event loop on the UI thread, once its call has returned: the run loop serves its
    // readable file descriptors and its timers and, on Windows, the thread's window messages (JUCE's among
    // them) are dispatched.
    void idle()
    {
        handler.runLoopOnce();
       #if defined(_WIN32)
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
       #endif
    }

    // The host idles on its UI thread until `done` holds; false if it never does (the bound only catches a hang).
    bool idleUntil (const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! done())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    // The host back in its loop until the plug-in asks it to read every value again.
    bool idleUntilValuesRestart()
    {
        return idleUntil ([this] { return handler.restartedWith (Vst::kParamValuesChanged); });
    }

    double programValue (int program) const { return program / (double) (numPrograms - 1); }

    // The host's ID of a table parameter (the controller lists them in table order).
    Vst::ParamID idOf (const char* id) const
    {
        return ids[(size_t) (&specOf (id) - veltra::getParamSpecs().data())];
    }

    // A change the host makes itself (below), in the table's real units.
    void hostSetsReal (const RealValue& change)
    {
        hostSets (idOf (change.id), toNormalised (specOf (change.id), change.value));
    }

    // The host selects a program on the controller's program parameter: the one call of the host's during
    // which the plug-in may tell it the program's values through performEdit.
    tresult selectProgram (double value)
    {
        const LockHoldingHandler::ProgramSelection selecting { handler };
        return controller->setParamNormalized (programId, value);
    }

    // A saved state restored as a host loads a preset or a session: the bytes to the component, then to the
    // controller. Handing them to the controller is the other call during which the plug-in may tell the host
    // values through performEdit (a restored state's, which must come after a program's edits the host still
    // has queued). Gives the controller's answer.
    template <typename Byte>
    tresult restoreState (const std::vector<Byte>& saved)
    {
        MemoryStream state;
        state.bytes.assign (saved.begin(), saved.end());
        component->setState (&state);
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        const LockHoldingHandler::StateRestore restoring { handler };
        return controller->setComponentState (&state);
    }

    // A change the host makes itself: on the controller at once, and to the processor with the next block.
    void hostSets (Vst::ParamID id, double value)
    {
        if (id == programId)
            selectProgram (value);
        else
            controller->setParamNormalized (id, value);
        queueInput (id, value);
    }

    void queueInput (Vst::ParamID id, double value)
    {
        int32 index = 0, point = 0;
        if (auto* queue = input.addParameterData (id, index))
            queue->addPoint (0, value, point);
    }

    // One block of numSamples, processed in place in the two channels, with the queued changes.
    tresult processChannels (float* left, float* right, int32 numSamples)
    {
        float* pointers[2] = { left, right };
        Vst::AudioBusBuffers in, out;
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = pointers;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &input;
        data.outputParameterChanges = &output;
        const auto result = processor->process (data);
        input.clear();
        return result;
    }

    // One block of a quiet tone with the queued changes; the plug-in's output changes are returned as
    // (id, last value) and then applied back to the controller, as a host takes them.
    std::vector<std::pair<Vst::ParamID, double>> process()
    {
        for (int i = 0; i < blockSize; ++i)
            channels[0][(size_t) i] = channels[1][(size_t) i] = 0.1f * (float) std::sin (0.05 * (double) (played + i));
        played += blockSize;
        processChannels (channels[0].data(), channels[1].data(), blockSize);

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

    // The plug-in's own values, from its state, as the host's 0..1 values by parameter ID.
    std::map<Vst::ParamID, double> pluginValues() const
    {
        const auto values = stateValues (componentState());
        const auto& specs = veltra::getParamSpecs();
        std::map<Vst::ParamID, double> result;
        for (size_t i = 0; i < specs.size() && i < ids.size(); ++i)
        {
            const auto found = values.find (specs[i].id);
            if (found != values.end())
                result[ids[i]] = toNormalised (specs[i], std::stof (found->second));
        }
        return result;
    }

    std::string programName (int program) const
    {
        Vst::String128 name {};
        controller->getParamStringByValue (programId, programValue (program), name);
        return toUtf8 (name);
    }
};

#if ! defined(_WIN32)
// The plug-in reads and writes its folders under the user's documents: a fresh HOME for the whole program, so
// that no test touches the real user's (on Windows the shell names the folder, under Wine the prefix's).
struct ScopedHome
{
    ScopedHome()
    {
        for (const char* name : { "HOME", "XDG_DOCUMENTS_DIR" })
            if (const char* value = std::getenv (name))
                previous.emplace_back (name, value);
        std::string path = (std::filesystem::temp_directory_path() / "veltra-hostseq-home-XXXXXX").string();
        if (mkdtemp (path.data()) != nullptr)
        {
            folder = path;
            setenv ("HOME", path.c_str(), 1);
            setenv ("XDG_DOCUMENTS_DIR", (path + "/Documents").c_str(), 1);
        }
    }

    ~ScopedHome()
    {
        unsetenv ("HOME");
        unsetenv ("XDG_DOCUMENTS_DIR");
        for (const auto& [name, value] : previous)
            setenv (name.c_str(), value.c_str(), 1);
        std::error_code ignored;
        if (! folder.empty())
            std::filesystem::remove_all (folder, ignored);
    }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

    std::filesystem::path folder;
    std::vector<std::pair<std::string, std::string>> previous;
};

#endif

// A test program's main: opens the module (the built bundle, or the one named first on the command line),
// keeps one instance alive through the whole run, as in a host with the plug-in on several tracks (without it,
// the module would shut its libraries down after each test's last instance and start them again), and runs
// the tests through `runTests`.
inline int runWithModule (int argc, char** argv, const std::function<int()>& runTests)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc > 1)
        bundlePath = argv[1];

   #if ! defined(_WIN32)
    const ScopedHome home;
   #endif
    uiThread = std::this_thread::get_id();
    std::string error;
    if (! openModule (bundlePath, module, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    int result = 1;
    {
        Instance resident;
        if (resident.create (error))
            result = runTests();
        else
            std::fprintf (stderr, "%s\n", error.c_str());
    }
    closeModule (module);
    return result;
}

} // namespace veltra::hostseq
