#pragma once

#include "Button.h"
#include "DisplayView.h"
#include "Knob.h"

#include <functional>
#include <memory>
#include <vector>

class VeltraProcessor;

namespace veltra::ui
{
// Every control of the selected module at once: its live display, its knob groups in a row under the
// display and its options in a column on the right, with reset and close buttons.
class AdvancedPanel : public juce::Component
{
public:
    explicit AdvancedPanel (VeltraProcessor& processor);
    ~AdvancedPanel() override;

    // Rebuilds the knobs, options and captions for the module and tells the display.
    void setModule (int module);

    void paint (juce::Graphics& g) override;
    void resized() override;

    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> area;
    };

    std::function<void()> onClose;
    std::function<void (int)> onReset;
    VeltraProcessor& processor;
    int moduleIndex = 3;
    DisplayView display;
    Button resetButton { 2, 1, "Restablecer" };
    Button closeButton { 2, 5, "Cerrar" };
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<juce::Component>> optionWidgets;
    std::vector<Caption> captions;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedPanel)
};

} // namespace veltra::ui
