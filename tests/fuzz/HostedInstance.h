#pragma once

// One instance of the built plug-in as a host holds it through the bare VST3 interfaces: component and
// separate controller, connected, with a component handler, processing stereo blocks of a quiet tone.
#include "tests/hostseq/HostObjects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <string>
#include <vector>

namespace veltra::fuzz
{
class HostedInstance
{
public:
    HostedInstance() = default;
    HostedInstance (const HostedInstance&) = delete;
    HostedInstance& operator= (const HostedInstance&) = delete;
    ~HostedInstance();

    // Created, initialised, connected, synchronised and processing; false with a reason on failure.
    bool create (Steinberg::IPluginFactory& factory, std::string& error);

    // A project's state restored as a host does it: the bytes to the component, then to the controller.
    void restore (const std::vector<unsigned char>& state);
    std::vector<unsigned char> componentState() const;

    // A change the host makes itself: on the controller at once, and to the processor with the next block.
    void hostSets (int parameterIndex, double value);
    void hostSetsProgram (int program);

    // One block of a quiet tone with the queued changes; the plug-in's reports go back to the controller, as a
    // host takes them. False when an output sample is not finite or beyond ±1.
    bool processBlock();

    // The controller's value of every parameter but the program selector (which no state holds), in its
    // order: the host's view of the plug-in.
    std::vector<double> parameterValues() const;
    int numParameters() const { return (int) ids.size(); }

private:
    static constexpr int blockSize = 256;

    hostseq::HostApplication host;
    hostseq::RecordingHandler handler;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;

    std::vector<Steinberg::Vst::ParamID> ids;
    Steinberg::Vst::ParamID programId = Steinberg::Vst::kNoParamId;
    int numPrograms = 0;

    hostseq::ParameterChanges input { 512 }, output { 512 };
    std::vector<float> channels[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    long long played = 0;
};

} // namespace veltra::fuzz
