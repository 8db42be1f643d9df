// Outside files on Linux and macOS.
#include "OutsideFilesPlatform.h"
#include "Utf8Text.h"

#if ! JUCE_WINDOWS

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra
{
PathKind pathKind (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return PathKind::nothing;
    struct stat info;
    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT ? PathKind::nothing : PathKind::other;
    return S_ISREG (info.st_mode) ? PathKind::regularFile : PathKind::other;
}

juce::Array<juce::File> findRegularFiles (const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> found;
    const auto folderPath = folder.getFullPathName();
    DIR* dir = folderPath.isEmpty() ? nullptr : ::opendir (folderPath.toRawUTF8());
    if (dir == nullptr)
        return found;

    const auto separator = folderPath.endsWithChar ('/') ? juce::String() : juce::String ("/");
    while (const dirent* entry = ::readdir (dir))
    {
        const char* name = entry->d_name;
        const auto length = std::strlen (name);
        if (! isStrictUtf8 (name, length))
            continue;
        const auto text = juce::String::fromUTF8 (name, (int) length);
        if (! text.endsWith (extension))
            continue;
        // Joined as text: the name is taken as it stands, never as a path of its own.
        const juce::File file (folderPath + separator + text);
        if (isRegularFile (file))
            found.add (file);
    }
    ::closedir (dir);
    return found;
}

namespace platform
{
// Checked before opening, so that nothing else is ever opened (opening a FIFO for reading waits for a
// writer), and again on the opened descriptor, which is what is read whatever the path names by then.
// Opened without blocking, in case a FIFO took the file's place in between.
RegularFileReader::RegularFileReader (const juce::File& file)
{
    if (pathKind (file) != PathKind::regularFile)
        return;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        handle = fd;
        size = (juce::int64) info.st_size;
    }
    else if (fd >= 0)
        ::close (fd);
}

RegularFileReader::~RegularFileReader()
{
    if (isOpen())
        ::close ((int) handle);
}

juce::int64 RegularFileReader::read (void* dest, size_t n)
{
    for (;;)
    {
        const auto got = ::read ((int) handle, dest, n);
        if (got >= 0 || errno != EINTR)
            return (juce::int64) got;
    }
}

Renamed renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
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
}
} // namespace platform

} // namespace veltra

#endif
