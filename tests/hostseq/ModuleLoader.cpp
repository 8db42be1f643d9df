// Opening and closing a VST3 module as a host does, over the platform's calls (ModuleLoaderPosix.cpp,
// ModuleLoaderWindows.cpp).
#include "ModuleLoader.h"

namespace veltra::hostseq
{
namespace
{
using FactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();
} // namespace

bool openModule (const std::string& bundlePath, LoadedModule& module, std::string& error)
{
    const auto path = platform::binaryPath (bundlePath);
    module.handle = platform::load (path, error);
    if (module.handle == nullptr)
        return false;

    if (! platform::enter (module.handle))
    {
        error = "the module's entry call failed";
        platform::unload (module.handle);
        module.handle = nullptr;
        return false;
    }

    auto getFactory = reinterpret_cast<FactoryProc> (platform::symbol (module.handle, "GetPluginFactory"));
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
    platform::leave (module.handle);
    platform::unload (module.handle);
    module.handle = nullptr;
}

} // namespace veltra::hostseq
