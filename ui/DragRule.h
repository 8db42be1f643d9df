#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
// How far the pointer may stray from where it was pressed, in screen pixels, and the release still be a
// click: JUCE's own tolerance for a mouse that "moved significantly".
constexpr float dragTolerance = 4.0f;

// Whether a release ends a drag rather than a click: the pointer got dragTolerance or more away from the
// press point. How long the press lasted does not count; JUCE's mouseWasDraggedSinceMouseDown() is also
// true for any press held still for 300 ms, which would make a slow click do nothing.
bool releaseEndsDrag (const juce::MouseEvent& e);

} // namespace veltra::ui
