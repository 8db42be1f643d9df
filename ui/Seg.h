#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VeltraProcessor;

namespace veltra::ui
{
// A row of rounded segments, one per label; which one is lit and what a click does are asked of the owner.
class Seg : public juce::Component
{
public:
    explicit Seg (std::function<juce::Colour()> accent);
    ~Seg() override;

    // Width of segment i: its label in Poppins Medium 10.5 plus 22.
    float segmentWidth (int i) const;
    // Left edge of segment i; segments sit side by side 5 units apart.
    float segmentX (int i) const;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<juce::Colour()> accent;   // asked at every paint
    juce::StringArray labels;
    std::function<bool (int)> isSelected;   // may be empty: nothing lit
    std::function<void (int)> onSelect;     // may be empty
    float segmentHeight = 26.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Seg)
};

// A Seg for a choice parameter: one segment per choice, lit by the rounded value, a click sets the index.
std::unique_ptr<Seg> makeParamSeg (VeltraProcessor& processor, const juce::String& paramId,
                                   std::function<juce::Colour()> accent);

} // namespace veltra::ui
