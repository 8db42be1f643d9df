// Outside files on Windows.
#include "OutsideFiles.h"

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
// Closes the handle on every way out.
struct Handle
{
    HANDLE h;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle (h);
    }
};

// Opens what the path names (access 0 only asks what it is) and tells whether it is a file on a disk: not a
// folder (which CreateFileW does not open without FILE_FLAG_BACKUP_SEMANTICS), a console, a serial port, NUL
// (also as the old device names such as NUL.qelp) or a pipe. CreateFileW follows links, so a link counts as
// what it points to. The handle is returned only for a regular file.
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
    const Handle h { openRegular (file, 0, kind) };
    return kind;
}

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    PathKind kind;
    const Handle h { openRegular (file, GENERIC_READ, kind) };
    if (h.h == INVALID_HANDLE_VALUE)
        return false;

    // Room for the reported size and one byte more, which tells a file that is longer (or grew) from one that
    // ends; grown when the size was wrong, never past the limit and that one byte.
    LARGE_INTEGER reported {};
    const size_t limit = maxBytes + 1;
    const size_t expected = GetFileSizeEx (h.h, &reported) && reported.QuadPart > 0
                                ? (size_t) juce::jmin ((unsigned long long) reported.QuadPart, (unsigned long long) maxBytes)
                                : 0;
    juce::MemoryBlock buffer (expected + 1);
    size_t total = 0;
    for (;;)
    {
        if (total == buffer.getSize())
        {
            if (total >= limit)
                break;
            buffer.setSize (juce::jmin (limit, total * 2), false);
        }
        const auto want = (DWORD) juce::jmin (buffer.getSize() - total, (size_t) 1 << 20);
        DWORD got = 0;
        if (! ReadFile (h.h, static_cast<char*> (buffer.getData()) + total, want, &got, nullptr))
            return false;
        if (got == 0)
            break;
        total += got;
    }

    if (total > maxBytes)
        return false;
    buffer.setSize (total);
    bytes.swapWith (buffer);
    return true;
}

} // namespace veltra

#endif
