#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

// A VST3 module opened as a host opens it: the binary inside the bundle, its entry call, its factory.
// The platform's own calls live in one source file per platform.
namespace veltra::hostseq
{
struct LoadedModule
{
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

// Opens the module binary of the bundle at bundlePath and takes its factory; false with a reason on failure.
bool openModule (const std::string& bundlePath, LoadedModule& module, std::string& error);

// Releases the factory, calls the module's exit and unloads it.
void closeModule (LoadedModule& module);

// What opening a module needs of the platform: one source file per platform.
namespace platform
{
// The module binary inside the bundle.
std::string binaryPath (const std::string& bundlePath);
// The binary loaded, or nullptr with a reason.
void* load (const std::string& path, std::string& error);
void* symbol (void* handle, const char* name);
void unload (void* handle);
// The module's own entry and exit calls, where it has them; false when the entry refused.
bool enter (void* handle);
void leave (void* handle);
} // namespace platform

} // namespace veltra::hostseq
