#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltra::ui
{
// Whether anything of the component can be seen: it and its parents are visible, it is in a window, and
// that window is neither minimised nor unmapped (as a host hides a plug-in window, or a desktop
// an iconified one).
bool isOnScreen (const juce::Component& component);

} // namespace veltra::ui
