#pragma once

#include "Button.h"
#include "Knob.h"
#include "Seg.h"

#include <functional>
#include <memory>
#include <vector>

class VeltraProcessor;

namespace veltra::ui
{
// The selected module's main controls: name, description and chain position, five knobs, one selector
// and the button that opens the advanced panel.
class SidePanel : public juce::Component
{
public:
    explicit SidePanel (VeltraProcessor& processor);
    ~SidePanel() override;

    // Rebuilds the knobs and the selector for the module; uses the current width for the selector.
    void setModule (int module);

    // "Posición N de 10" while the module is on, "Apagado" otherwise.
    juce::String statusText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onAdvanced;
    VeltraProcessor& processor;
    int moduleIndex = 3;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::unique_ptr<Seg> selector;
    Button advancedButton { 3, 6, "Advanced" };

private:
    void addKnob (const char* paramId, float dialSize, float centreX, float top);
    std::unique_ptr<Seg> makeDelayNoteSeg();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanel)
};

} // namespace veltra::ui
