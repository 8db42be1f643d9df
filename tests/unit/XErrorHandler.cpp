// Under Xvfb without a window manager some of the requests JUCE makes for a new window fail harmlessly
// (a property atom the server lacks). JUCE installs its own forgiving X error handler only in a
// JUCEApplication; in a test program Xlib's default handler would end the whole run instead.
#include <dlfcn.h>

namespace
{
struct XErrorEvent;
struct XDisplay;
using ErrorHandler = int (*) (XDisplay*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

int ignoreXError (XDisplay*, XErrorEvent*)
{
    return 0;
}

const bool installed = []
{
    // Kept loaded for the whole run, so the handler stays with the library JUCE loads as well.
    if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        {
            set (ignoreXError);
            return true;
        }
    return false;
}();
} // namespace
