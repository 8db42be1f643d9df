#pragma once

#include "ModuleIcons.h"
#include "../processor/VeltraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace veltra::ui
{
class Seg;

// The column of the ten modules in chain order: click to select, click the light to switch, drag to reorder,
// right-click for the row's menu; a serial/parallel selector sits at the top right.
class ChainView : public juce::Component
{
public:
    explicit ChainView (VeltraProcessor& processor);
    ~ChainView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One animation step; repaints only while a row moves or a drag is in progress.
    void tick();

    void drawRow (juce::Graphics& g, int module, int position, juce::Rectangle<float> area, bool dragging);

    // The chain order, with the dragged module moved to its drop position while a drag is in progress.
    VeltraProcessor::ChainOrder displayOrder() const;

    // Chain position of the row slot under the point, or -1 (gaps between rows included).
    int rowAt (juce::Point<float> p) const;

    // The row menu's completion for the module m; does nothing once the view is gone.
    static void menuResult (juce::Component::SafePointer<juce::Component> view, int m, int result);

    std::function<void (int)> onSelect;
    std::function<void()> onOrderChanged;
    int selected = 3;
    juce::String hint;
    VeltraProcessor& processor;
    std::unique_ptr<Seg> routeSelector;
    float rowY[numModules];
    int pressedPosition = -1;
    int pressedModule = -1;
    int dragModule = -1;
    int dropPosition = 0;
    float grabOffset = 0.0f;
    float dragY = 0.0f;

    // Row geometry in the view's units.
    static constexpr float rowTop = 46.0f;
    static constexpr float rowPitch = 52.0f;
    static constexpr float rowHeight = 46.0f;
    static constexpr float rowInset = 12.0f;

private:
    bool isOn (int module) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainView)
};

// Every parameter of the module except its on switch back to its default, as one undo step.
void resetModuleParams (ChainView& view, int module);

} // namespace veltra::ui
