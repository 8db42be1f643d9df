// The X11 declarations JUCE keeps for its own windowing are wanted here, to ask the window's map state.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowVisibility.h"

namespace veltra::ui
{
bool isOnScreen (const juce::Component& component)
{
    // Hidden components, components in no window and minimised windows.
    if (! component.isShowing())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // A window, or one of its parents, that was unmapped: JUCE does not follow this itself.
    if (auto* peer = component.getPeer())
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        const auto window = (::Window) peer->getNativeHandle();
        if (display != nullptr && window != 0)
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XWindowAttributes attributes {};
            if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0)
                return attributes.map_state == IsViewable;
        }
    }
   #endif

    return true;
}

} // namespace veltra::ui
