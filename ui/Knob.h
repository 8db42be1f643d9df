#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class VeltraProcessor;

namespace veltra
{
struct ParamSpec;

namespace ui
{
// Rotary control bound to one parameter through a slider attachment on the processor's undo manager,
// so every drag, wheel turn or double-click is one undoable host gesture. Paints its own dial, label and
// value text.
class Knob : public juce::Slider
{
public:
    Knob (VeltraProcessor& processor, const juce::String& paramId, float dialSize,
          std::function<juce::Colour()> accent);
    ~Knob() override;

    void paint (juce::Graphics& g) override;
    void startedDragging() override;
    void stoppedDragging() override;

    VeltraProcessor& processor;
    juce::String paramId;
    float dialSize;                          // diameter of the dial area at the top, in design units
    std::function<juce::Colour()> accent;    // asked at every paint
    const ParamSpec* spec = nullptr;
    bool bipolar = false;                    // range spans zero: the value arc starts at twelve o'clock
    std::unique_ptr<juce::SliderParameterAttachment> attachment;   // released before the slider

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace ui
} // namespace veltra
