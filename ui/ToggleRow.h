#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeltraProcessor;

namespace veltra::ui
{
// One on/off option: title, one-line description and a switch at the right; a click anywhere toggles it.
class ToggleRow : public juce::Component
{
public:
    ToggleRow (VeltraProcessor& processor, const juce::String& paramId, const juce::String& label,
               const juce::String& description, std::function<juce::Colour()> accent);
    ~ToggleRow() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    VeltraProcessor* processor;
    juce::String paramId;
    juce::String label;
    juce::String description;
    std::function<juce::Colour()> accent;
    bool showDivider = false;   // a line along the bottom edge, between rows

private:
    bool isParamOn() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleRow)
};

} // namespace veltra::ui
