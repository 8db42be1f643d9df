// The one direct call into the system: where the user's documents live.
#include "UserFolders.h"

#if JUCE_WINDOWS
struct HWND__;
extern "C" __declspec (dllimport) int __stdcall SHGetSpecialFolderPathW (HWND__* owner, wchar_t* path, int folder,
                                                                          int create);
 #if JUCE_MSVC
  #pragma comment (lib, "shell32.lib")
 #endif
#endif

namespace veltra
{
juce::File getDocumentsFolder()
{
   #if JUCE_WINDOWS
    constexpr int personalFolder = 0x0005;   // CSIDL_PERSONAL
    wchar_t path[520] = {};
    if (SHGetSpecialFolderPathW (nullptr, path, personalFolder, 0) != 0)
        return juce::File (juce::String (path));
    return {};
   #else
    // Linux resolves this under $HOME (its XDG user-dirs file, else ~/Documents); macOS uses ~/Documents.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #endif
}

} // namespace veltra
