// The module loader for Windows: the bundle's binary is Contents/x86_64-win/<name>.vst3, entered through
// InitDll before the factory is taken and left through ExitDll.
#include "ModuleLoader.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace veltra::hostseq
{
namespace
{
using FactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();
using EntryProc = bool (*) ();

std::string binaryPath (const std::string& bundlePath)
{
    auto bundle = bundlePath;
    while (! bundle.empty() && (bundle.back() == '/' || bundle.back() == '\\'))
        bundle.pop_back();
    const auto slash = bundle.find_last_of ("/\\");
    const auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
    return bundle + "/Contents/x86_64-win/" + name;
}

std::wstring widen (const std::string& text)
{
    const int n = MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide ((size_t) (n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    return wide;
}

template <typename Proc>
Proc lookUp (void* handle, const char* name)
{
    return reinterpret_cast<Proc> (reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name)));
}
} // namespace

bool openModule (const std::string& bundlePath, LoadedModule& module, std::string& error)
{
    const auto path = binaryPath (bundlePath);
    module.handle = LoadLibraryW (widen (path).c_str());
    if (module.handle == nullptr)
    {
        error = "cannot load " + path + " (error " + std::to_string (GetLastError()) + ")";
        return false;
    }

    if (auto entry = lookUp<EntryProc> (module.handle, "InitDll"); entry != nullptr && ! entry())
    {
        error = "InitDll failed";
        FreeLibrary (static_cast<HMODULE> (module.handle));
        module.handle = nullptr;
        return false;
    }

    auto getFactory = lookUp<FactoryProc> (module.handle, "GetPluginFactory");
    module.factory = getFactory != nullptr ? getFactory() : nullptr;
    if (module.factory == nullptr)
    {
        error = "the module has no GetPluginFactory or it returned nothing";
        closeModule (module);
        return false;
    }
    return true;
}

void closeModule (LoadedModule& module)
{
    if (module.factory != nullptr)
        module.factory->release();
    module.factory = nullptr;
    if (module.handle == nullptr)
        return;
    if (auto exitProc = lookUp<EntryProc> (module.handle, "ExitDll"))
        exitProc();
    FreeLibrary (static_cast<HMODULE> (module.handle));
    module.handle = nullptr;
}

} // namespace veltra::hostseq
