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

    std::function<void()> onClick;
    std::function<juce::Colour()> accent;   // accent look only; may be empty
    std::function<bool()> isOn;             // default look only; may be empty (off)
    int kind;
    int icon;                               // 0 none, else 1..8 of drawIcon
    juce::String text;

private:
    void paintAccentLook (juce::Graphics& g, juce::Rectangle<float> r, float d, float e, bool hovered);
    void paintDefaultLook (juce::Graphics& g, juce::Rectangle<float> r, float d, float e, bool hovered);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

} // namespace veltra::ui
