// The module loader's platform calls on Linux: the bundle's binary is Contents/<architecture>-linux/<name>.so,
// entered through ModuleEntry before the factory is taken and left through ModuleExit.
#include "ModuleLoader.h"

#include <dlfcn.h>

namespace veltra::hostseq::platform
{
std::string binaryPath (const std::string& bundlePath)
{
    auto bundle = bundlePath;
    while (! bundle.empty() && bundle.back() == '/')
        bundle.pop_back();
    const auto slash = bundle.find_last_of ('/');
    auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
    if (const auto dot = name.rfind (".vst3"); dot != std::string::npos)
        name.erase (dot);
#if defined(__aarch64__)
    const char* arch = "aarch64-linux";
#else
    const char* arch = "x86_64-linux";
#endif
    return bundle + "/Contents/" + arch + "/" + name + ".so";
}

void* load (const std::string& path, std::string& error)
{
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
    }
    return handle;
}

void* symbol (void* handle, const char* name) { return dlsym (handle, name); }

void unload (void* handle) { dlclose (handle); }

bool enter (void* handle)
{
    using EntryProc = bool (*) (void*);
    auto entry = reinterpret_cast<EntryProc> (symbol (handle, "ModuleEntry"));
    return entry == nullptr || entry (handle);
}

void leave (void* handle)
{
    using ExitProc = bool (*) ();
    if (auto exitProc = reinterpret_cast<ExitProc> (symbol (handle, "ModuleExit")))
        exitProc();
}
} // namespace veltra::hostseq::platform
