#include "DragRule.h"

namespace veltra::ui
{
bool releaseEndsDrag (const juce::MouseEvent& e)
{
    // Measured on screen, so the tolerance is the same whatever the editor's scale.
    auto onScreen = [&e] (juce::Point<float> p)
    {
        return e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (p) : p;
    };

    if (onScreen (e.mouseDownPosition).getDistanceFrom (onScreen (e.position)) >= dragTolerance)
        return true;

    // A pointer that went away and came back: the mouse source keeps that, apart from the press time.
    return e.mouseWasDraggedSinceMouseDown() && e.source.hasMovedSignificantlySincePressed();
}

} // namespace veltra::ui
