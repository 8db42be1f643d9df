// Outside files on Windows.
#include "OutsideFilesPlatform.h"

#if JUCE_WINDOWS

#ifndef WIN32_LEAN_AND_MEAN
 #define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace veltra
{
namespace
{
// Opens what the path names and tells whether it is a file on a disk: not a folder (which CreateFileW does
// not open without FILE_FLAG_BACKUP_SEMANTICS), a console, a serial port, NUL (also as the old device names
// such as NUL.qelp) or a pipe. CreateFileW follows links, so a link counts as what it points to. The handle
// is kept open only for a regular file; access 0 only asks what the path names.
HANDLE openRegular (const juce::File& file, DWORD access, PathKind& kind)
{
    kind = PathKind::nothing;
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return INVALID_HANDLE_VALUE;
    const HANDLE h = CreateFileW (path.toWideCharPointer(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::nothing : PathKind::other;
        return h;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType (h) != FILE_TYPE_DISK || ! GetFileInformationByHandle (h, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        CloseHandle (h);
        kind = PathKind::other;
        return INVALID_HANDLE_VALUE;
    }
    kind = PathKind::regularFile;
    return h;
}
} // namespace

PathKind pathKind (const juce::File& file)
{
    PathKind kind;
    const HANDLE h = openRegular (file, 0, kind);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle (h);
    return kind;
}

// Windows hands JUCE its names as UTF-16, which its string code takes safely.
juce::Array<juce::File> findRegularFiles (const juce::File& folder, const juce::String& extension)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*" + extension);
    files.removeIf ([] (const juce::File& f) { return ! isRegularFile (f); });
    return files;
}

namespace platform
{
RegularFileReader::RegularFileReader (const juce::File& file)
{
    PathKind kind;
    const HANDLE h = openRegular (file, GENERIC_READ, kind);
    if (h == INVALID_HANDLE_VALUE)
        return;
    handle = (std::intptr_t) h;
    LARGE_INTEGER reported {};
    if (GetFileSizeEx (h, &reported))
        size = (juce::int64) reported.QuadPart;
}

RegularFileReader::~RegularFileReader()
{
    if (isOpen())
        CloseHandle ((HANDLE) handle);
}

juce::int64 RegularFileReader::read (void* dest, size_t n)
{
    DWORD got = 0;
    if (! ReadFile ((HANDLE) handle, dest, (DWORD) juce::jmin (n, (size_t) 1 << 20), &got, nullptr))
        return -1;
    return (juce::int64) got;
}

Renamed renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), 0))
        return Renamed::done;
    const auto error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::nameTaken : Renamed::failed;
}
} // namespace platform

} // namespace veltra

#endif
