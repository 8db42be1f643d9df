#pragma once

#include <cstddef>

// Counts the bytes allocated on this thread while armed.
struct AllocationMeter
{
    AllocationMeter();
    ~AllocationMeter();
    std::size_t bytes() const;
    std::size_t count() const;

private:
    std::size_t startBytes, startCount;
};
