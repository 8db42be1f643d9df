#pragma once

#include <cstddef>

// Measures the heap memory taken while it lives: bytes still held at the time of asking (malloc's own
// count, so JUCE's HeapBlocks count as well as operator new).
struct AllocationMeter
{
    AllocationMeter();
    std::size_t bytes() const;

private:
    std::size_t startBytes;
};
