#include "SetAside.h"

#if JUCE_WINDOWS
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
#endif

namespace veltra
{
namespace
{
// Enough names for years of damaged files; past them nothing is moved.
constexpr int maxNames = 100;

enum class Renamed
{
    done,
    nameTaken,
    failed
};

// Renames `from` to `to` unless something already has that name.
Renamed renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
   #if JUCE_WINDOWS
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), 0))
        return Renamed::done;
    const auto error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::nameTaken : Renamed::failed;
   #else
    const auto* source = from.getFullPathName().toRawUTF8();
    const auto* target = to.getFullPathName().toRawUTF8();
   #if JUCE_LINUX
    if (renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return Renamed::done;
    if (errno == EEXIST)
        return Renamed::nameTaken;
    // Some file systems cannot rename without replacing: the name is looked at first there.
    if (errno != EINVAL && errno != ENOSYS)
        return Renamed::failed;
   #endif
    struct stat info;
    if (::lstat (target, &info) == 0)
        return Renamed::nameTaken;
    return errno == ENOENT && std::rename (source, target) == 0 ? Renamed::done : Renamed::failed;
   #endif
}
} // namespace

juce::File setAside (const juce::File& file, const juce::String& suffix)
{
    const auto folder = file.getParentDirectory();
    for (int n = 1; n <= maxNames; ++n)
    {
        const auto name = file.getFileName() + suffix + (n == 1 ? juce::String() : "-" + juce::String (n));
        const auto target = folder.getChildFile (name);
        switch (renameWithoutReplacing (file, target))
        {
            case Renamed::done:
                return target;
            case Renamed::nameTaken:
                continue;
            case Renamed::failed:
                return {};
        }
    }
    return {};
}

} // namespace veltra
