#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltra::ui
{
// The editor's push button. Looks: 0 flat icon, 1 inset icon, 3 accent, 4 warning text;
// every other kind uses the default look, lit while isOn says so.
class Button : public juce::Component
{
public:
    Button (int kind, int icon, juce::String text);
    ~Button() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;

    // How far this look's glow reaches outside the frame, in units; 0 for the looks that have none.
    int glowReach() const;
    // Places the frame (the drawn button, the part that takes clicks) and leaves the glow room around it
    // within the component, so the glow is drawn whole rather than cut at the component's edge.
    void setFrameWithGlowRoom (juce::Rectangle<int> frame);
    // The frame in the parent's coordinates: the component's bounds less the glow room.
    juce::Rectangle<int> getFrameBounds() const;

    std::function<void()> onClick;
    std::function<juce::Colour()> accent;   // accent look only; may be empty
    std::function<bool()> isOn;             // default look only; may be empty (off)
    int kind;
    int icon;                               // 0 none, else 1..8 of drawIcon
    juce::String text;

private:
    juce::Rectangle<int> frameArea() const { return getLocalBounds().reduced (glowRoom); }

    int glowRoom = 0;   // units between the component's edge and the frame

    void paintAccentLook (juce::Graphics& g, juce::Rectangle<float> r, float d, float e, bool hovered);
    void paintDefaultLook (juce::Graphics& g, juce::Rectangle<float> r, float d, float e, bool hovered);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

} // namespace veltra::ui
