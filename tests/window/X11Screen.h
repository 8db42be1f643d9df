#pragma once

// The X server as a test sees it: whether there is one, where a top-level window is, and what the screen
// shows. Kept apart from JUCE's headers, whose names clash with Xlib's macros. On Windows the desktop
// answers the same questions (WindowsScreen.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltra::window
{
struct ScreenRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// The whole screen as 0xAARRGGBB pixels, row by row from the top left.
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// True when $DISPLAY names a server that accepts a connection.
bool displayAvailable();

// Without a window manager some of the requests a toolkit makes for a new window fail harmlessly; Xlib's
// default handler would end the whole test program on the first of them.
void ignoreXErrors();

// The first viewable window whose title is `title`, in screen coordinates.
std::optional<ScreenRect> findViewableWindow (const std::string& title);

// Without a window manager the display may lack the atoms of the window manager's protocols, and a toolkit
// that looks them up without making them as it starts (JUCE) then takes part in none of them: made here, as a
// window manager would have made them, before any program under test starts.
void makeWindowManagerAtoms();

// Asks the first viewable window whose title is `title` to close, as a click on its close button would
// (the window manager's WM_DELETE_WINDOW); false when there is no such window.
bool askToClose (const std::string& title);

// The root window's pixels, or an empty shot when there is no display.
Screenshot captureScreen();

} // namespace veltra::window
