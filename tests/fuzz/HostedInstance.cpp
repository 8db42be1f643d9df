#include "HostedInstance.h"

#include <cmath>
#include <cstring>

namespace veltra::fuzz
{
using namespace Steinberg;

bool HostedInstance::create (IPluginFactory& factory, std::string& error)
{
    TUID componentId {};
    bool found = false;
    for (int32 i = 0; i < factory.countClasses() && ! found; ++i)
    {
        PClassInfo info {};
        found = factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0;
        if (found)
            std::memcpy (componentId, info.cid, sizeof (TUID));
    }
    if (! found)
        return (error = "no audio effect class"), false;

    if (factory.createInstance (componentId, Vst::IComponent::iid, (void**) &component) != kResultOk || component == nullptr
        || component->initialize (&host) != kResultOk
        || component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor) != kResultOk)
        return (error = "no working component"), false;

    TUID controllerId {};
    if (component->getControllerClassId (controllerId) != kResultOk
        || factory.createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
        || controller == nullptr || controller->initialize (&host) != kResultOk)
        return (error = "no working controller"), false;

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
    }
    if (programId == Vst::kNoParamId || numPrograms < 2)
        return (error = "no program parameter"), false;

    // The host hands the controller the component's state once, as it does for a new instance.
    hostseq::MemoryStream state;
    component->getState (&state);
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    if (processor->setupProcessing (setup) != kResultOk)
        return (error = "setupProcessing failed"), false;
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->setActive (true);
    processor->setProcessing (true);
    return true;
}

HostedInstance::~HostedInstance()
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

void HostedInstance::restore (const std::vector<unsigned char>& state)
{
    hostseq::MemoryStream stream;
    stream.bytes.assign (state.begin(), state.end());
    component->setState (&stream);
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&stream);
    // What the handler records is not looked at; it must not grow over a long run.
    handler.edits.clear();
    handler.restarts.clear();
}

std::vector<unsigned char> HostedInstance::componentState() const
{
    hostseq::MemoryStream stream;
    component->getState (&stream);
    return std::vector<unsigned char> (stream.bytes.begin(), stream.bytes.end());
}

void HostedInstance::hostSets (int parameterIndex, double value)
{
    const auto id = ids[(size_t) parameterIndex];
    controller->setParamNormalized (id, value);
    int32 index = 0, point = 0;
    if (auto* queue = input.addParameterData (id, index))
        queue->addPoint (0, value, point);
}

void HostedInstance::hostSetsProgram (int program)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == programId)
            hostSets ((int) i, program / (double) (numPrograms - 1));
}

bool HostedInstance::processBlock()
{
    for (int i = 0; i < blockSize; ++i)
        channels[0][(size_t) i] = channels[1][(size_t) i] = 0.1f * (float) std::sin (0.05 * (double) (played + i));
    played += blockSize;

    float* pointers[2] = { channels[0].data(), channels[1].data() };
    Vst::AudioBusBuffers in, out;
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = out.channelBuffers32 = pointers;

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

    for (int32 i = 0; i < output.getParameterCount(); ++i)
    {
        auto* queue = output.getParameterData (i);
        int32 offset = 0;
        Vst::ParamValue value = 0;
        if (queue->getPointCount() > 0 && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue)
            controller->setParamNormalized (queue->getParameterId(), value);
    }
    output.clear();
    handler.edits.clear();
    handler.restarts.clear();

    for (const auto& channel : channels)
        for (const float sample : channel)
            if (! std::isfinite (sample) || std::abs (sample) > 1.0f)
                return false;
    return true;
}

std::vector<double> HostedInstance::parameterValues() const
{
    std::vector<double> values;
    for (const auto id : ids)
        if (id != programId)
            values.push_back (controller->getParamNormalized (id));
    return values;
}

} // namespace veltra::fuzz
