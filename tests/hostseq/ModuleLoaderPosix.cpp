// The module loader for Linux: the bundle's binary is Contents/<architecture>-linux/<name>.so, entered through
// ModuleEntry before the factory is taken and left through ModuleExit.
#include "ModuleLoader.h"

#include <dlfcn.h>

namespace veltra::hostseq
{
namespace
{
using FactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();
using EntryProc = bool (*) (void*);
using ExitProc = bool (*) ();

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
} // namespace

bool openModule (const std::string& bundlePath, LoadedModule& module, std::string& error)
{
    const auto path = binaryPath (bundlePath);
    module.handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }

    if (auto entry = reinterpret_cast<EntryProc> (dlsym (module.handle, "ModuleEntry")))
    {
        if (! entry (module.handle))
        {
            error = "ModuleEntry failed";
            dlclose (module.handle);
            module.handle = nullptr;
            return false;
        }
    }

    auto getFactory = reinterpret_cast<FactoryProc> (dlsym (module.handle, "GetPluginFactory"));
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
    if (auto exitProc = reinterpret_cast<ExitProc> (dlsym (module.handle, "ModuleExit")))
        exitProc();
    dlclose (module.handle);
    module.handle = nullptr;
}

} // namespace veltra::hostseq
