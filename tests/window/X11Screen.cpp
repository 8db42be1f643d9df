#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace veltra::window
{
namespace
{
struct Connection
{
    Display* display = XOpenDisplay (nullptr);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

std::string textProperty (Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1024, False, AnyPropertyType,
                            &type, &format, &count, &after, &data)
            == Success
        && data != nullptr)
    {
        if (format == 8)
            text.assign (reinterpret_cast<const char*> (data), count);
        XFree (data);
    }
    return text;
}

// JUCE writes both titles as UTF-8, which Xlib's own name lookup (Latin-1 only) does not return.
std::string titleOf (Display* display, Window window)
{
    const auto title = textProperty (display, window, "_NET_WM_NAME");
    return title.empty() ? textProperty (display, window, "WM_NAME") : title;
}

// The first viewable window under `window` whose title is `title`, or 0.
Window search (Display* display, Window root, Window window, const std::string& title)
{
    XWindowAttributes attributes {};
    if (window != root && XGetWindowAttributes (display, window, &attributes) != 0
        && attributes.map_state == IsViewable && titleOf (display, window) == title)
        return window;

    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = search (display, root, children[i], title);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel of `pixel` under `mask`, scaled to 0..255 whatever the visual's channel depth.
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = shiftOf (mask);
    const unsigned long top = mask >> shift;
    return (std::uint32_t) (((pixel & mask) >> shift) * 255 / top);
}
} // namespace

bool displayAvailable()
{
    Connection connection;
    return connection.display != nullptr;
}

void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}

std::optional<ScreenRect> findViewableWindow (const std::string& title)
{
    Connection connection;
    if (connection.display == nullptr)
        return {};
    const Window root = DefaultRootWindow (connection.display);
    const Window window = search (connection.display, root, root, title);
    XWindowAttributes attributes {};
    if (window == 0 || XGetWindowAttributes (connection.display, window, &attributes) == 0)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (connection.display, window, root, 0, 0, &x, &y, &child);
    return ScreenRect { x, y, attributes.width, attributes.height };
}

void makeWindowManagerAtoms()
{
    Connection connection;
    if (connection.display == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
        XInternAtom (connection.display, name, False);
    XSync (connection.display, False);
}

// What a window manager sends when the user clicks a window's close button; the toolkit (JUCE, Wine) then
// closes the window as its own close button would.
bool askToClose (const std::string& title)
{
    Connection connection;
    if (connection.display == nullptr)
        return false;
    Display* display = connection.display;
    const Window root = DefaultRootWindow (display);
    const Window window = search (display, root, root, title);
    if (window == 0)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XSync (display, False);
    return sent;
}

Screenshot captureScreen()
{
    Connection connection;
    Screenshot shot;
    if (connection.display == nullptr)
        return shot;

    Display* display = connection.display;
    const int screen = DefaultScreen (display);
    const int width = DisplayWidth (display, screen), height = DisplayHeight (display, screen);
    XImage* image = XGetImage (display, RootWindow (display, screen), 0, 0, (unsigned int) width,
                               (unsigned int) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;

    shot.width = width;
    shot.height = height;
    shot.pixels.resize ((size_t) width * (size_t) height);
    // The usual 24-bit visual is read directly; any other goes through Xlib's slower per-pixel call.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000
                    && image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const unsigned char*> (image->data) + (size_t) y * (size_t) image->bytes_per_line;
        auto* out = shot.pixels.data() + (size_t) y * (size_t) width;
        for (int x = 0; x < width; ++x)
        {
            if (plain)
            {
                const auto* b = row + 4 * (size_t) x;
                out[x] = 0xff000000u | (std::uint32_t) b[2] << 16 | (std::uint32_t) b[1] << 8 | b[0];
                continue;
            }
            const unsigned long p = XGetPixel (image, x, y);
            out[x] = 0xff000000u | channel (p, image->red_mask) << 16 | channel (p, image->green_mask) << 8
                   | channel (p, image->blue_mask);
        }
    }
    XDestroyImage (image);
    return shot;
}

} // namespace veltra::window
