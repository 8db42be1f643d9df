#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeltraProcessor;

namespace veltra::ui
{
// The Delay's note-value picker: five lengths in three rows (straight, dotted, triplet); cell i is
// note index i of "dly_note". A click picks the note and switches the sync on.
class NoteGrid : public juce::Component
{
public:
    NoteGrid (VeltraProcessor& processor, std::function<juce::Colour()> accent);
    ~NoteGrid() override;

    // Hit area of cell i (0..14) for the current width.
    juce::Rectangle<float> cellArea (int i) const;
    // Text of cell i: "1/8", "1/8 D", "1/8 T" ...
    static juce::String cellText (int i);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    VeltraProcessor* processor;
    std::function<juce::Colour()> accent;

    static constexpr int numCells = 15;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteGrid)
};

} // namespace veltra::ui
