// Outside files on Linux and macOS.
#include "OutsideFiles.h"

#if ! JUCE_WINDOWS

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra
{
namespace
{
// Closes the descriptor on every way out.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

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

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    // Checked before opening, so that nothing else is ever opened (opening a FIFO for reading waits for a
    // writer), and again on the opened descriptor, which is what is read whatever the path names by then.
    // Without blocking, in case a FIFO took the file's place in between.
    if (pathKind (file) != PathKind::regularFile)
        return false;
    struct stat info;
    const Descriptor d { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (d.fd < 0 || ::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    // Room for the reported size and one byte more, which tells a file that is longer (or grew) from one that
    // ends; grown when the size was wrong, never past the limit and that one byte.
    const size_t limit = maxBytes + 1;
    juce::MemoryBlock buffer (juce::jmin ((size_t) juce::jmax ((off_t) 0, info.st_size), maxBytes) + 1);
    size_t total = 0;
    for (;;)
    {
        if (total == buffer.getSize())
        {
            if (total >= limit)
                break;
            buffer.setSize (juce::jmin (limit, total * 2), false);
        }
        const auto got = ::read (d.fd, static_cast<char*> (buffer.getData()) + total, buffer.getSize() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += (size_t) got;
    }

    if (total > maxBytes)
        return false;
    buffer.setSize (total);
    bytes.swapWith (buffer);
    return true;
}

} // namespace veltra

#endif
