#include "AllocationMeter.h"

#include <malloc.h>

namespace
{
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;   // small blocks plus large blocks taken by mmap
}
} // namespace

AllocationMeter::AllocationMeter() : startBytes (heapInUse()) {}

std::size_t AllocationMeter::bytes() const
{
    const auto now = heapInUse();
    return now > startBytes ? now - startBytes : 0;
}
