#pragma once

#include "OutsideFiles.h"

#include <cstdint>

// What the code for outside files needs of the platform: one source file per platform.
namespace veltra::platform
{
// A regular file opened for reading from its start, closed with the object. Anything but a regular file
// (checked again on what was opened, whatever the path names by then) is not opened.
class RegularFileReader
{
public:
    explicit RegularFileReader (const juce::File& file);
    ~RegularFileReader();

    bool isOpen() const { return handle != -1; }
    // The size the file system reports, which may be wrong (0 for many files of /proc).
    juce::int64 reportedSize() const { return size; }
    // Reads up to n bytes into dest: how many, 0 at the end, -1 on an error.
    juce::int64 read (void* dest, size_t n);

private:
    std::intptr_t handle = -1;   // a descriptor or a HANDLE
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileReader)
};

enum class Renamed
{
    done,
    nameTaken,
    failed
};

// Renames `from` to `to` unless something already has that name (a link to nothing too); whatever stands at
// `from` is renamed, never opened.
Renamed renameWithoutReplacing (const juce::File& from, const juce::File& to);

} // namespace veltra::platform
