// The module loader's platform calls on Windows: the bundle's binary is Contents/x86_64-win/<name>.vst3, entered
// through InitDll before the factory is taken and left through ExitDll.
#include "ModuleLoader.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace veltra::hostseq::platform
{
namespace
{
using EntryProc = bool (*) ();

std::wstring widen (const std::string& text)
{
    const int n = MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide ((size_t) (n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    return wide;
}
} // namespace

std::string binaryPath (const std::string& bundlePath)
{
    auto bundle = bundlePath;
    while (! bundle.empty() && (bundle.back() == '/' || bundle.back() == '\\'))
        bundle.pop_back();
    const auto slash = bundle.find_last_of ("/\\");
    const auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
    return bundle + "/Contents/x86_64-win/" + name;
}

void* load (const std::string& path, std::string& error)
{
    void* handle = LoadLibraryW (widen (path).c_str());
    if (handle == nullptr)
        error = "cannot load " + path + " (error " + std::to_string (GetLastError()) + ")";
    return handle;
}

void* symbol (void* handle, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
}

void unload (void* handle) { FreeLibrary (static_cast<HMODULE> (handle)); }

bool enter (void* handle)
{
    auto entry = reinterpret_cast<EntryProc> (symbol (handle, "InitDll"));
    return entry == nullptr || entry();
}

void leave (void* handle)
{
    if (auto exitProc = reinterpret_cast<EntryProc> (symbol (handle, "ExitDll")))
        exitProc();
}
} // namespace veltra::hostseq::platform
