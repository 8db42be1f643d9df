// The same screen questions as X11Screen.cpp, answered by the Windows desktop (also under Wine, which
// shows its X display as that desktop).
#include "X11Screen.h"

#include <windows.h>

#include <algorithm>

namespace veltra::window
{
namespace
{
std::wstring wide (const std::string& utf8)
{
    const int length = MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text ((size_t) std::max (length, 1), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, text.data(), length);
    text.resize (text.size() - 1);
    return text;
}
} // namespace

bool displayAvailable()
{
    return GetSystemMetrics (SM_CXSCREEN) > 0 && GetSystemMetrics (SM_CYSCREEN) > 0;
}

void ignoreXErrors() {}

std::optional<ScreenRect> findViewableWindow (const std::string& title)
{
    const HWND window = FindWindowW (nullptr, wide (title).c_str());
    RECT r {};
    if (window == nullptr || ! IsWindowVisible (window) || ! GetWindowRect (window, &r))
        return {};
    return ScreenRect { (int) r.left, (int) r.top, (int) (r.right - r.left), (int) (r.bottom - r.top) };
}

void makeWindowManagerAtoms() {}

bool askToClose (const std::string& title)
{
    const HWND window = FindWindowW (nullptr, wide (title).c_str());
    return window != nullptr && IsWindowVisible (window) && PostMessageW (window, WM_CLOSE, 0, 0);
}

Screenshot captureScreen()
{
    Screenshot shot;
    const int width = GetSystemMetrics (SM_CXSCREEN), height = GetSystemMetrics (SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        return shot;

    const HDC screen = GetDC (nullptr);
    const HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr)
    {
        const HGDIOBJ previous = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, width, height, screen, 0, 0, SRCCOPY))
        {
            GdiFlush();
            shot.width = width;
            shot.height = height;
            const auto* pixels = static_cast<const std::uint32_t*> (bits);
            shot.pixels.assign (pixels, pixels + (size_t) width * (size_t) height);
            for (auto& p : shot.pixels)
                p |= 0xff000000u;   // the desktop is opaque; a DIB leaves the top byte unset
        }
        SelectObject (memory, previous);
    }
    if (bitmap != nullptr)
        DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return shot;
}

} // namespace veltra::window
