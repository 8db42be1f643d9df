#include "AllocationMeter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int armed = 0;
thread_local std::size_t totalBytes = 0;
thread_local std::size_t totalCount = 0;

void* allocate (std::size_t size)
{
    if (armed > 0)
    {
        totalBytes += size;
        ++totalCount;
    }
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

AllocationMeter::AllocationMeter() : startBytes (totalBytes), startCount (totalCount) { ++armed; }
AllocationMeter::~AllocationMeter() { --armed; }
std::size_t AllocationMeter::bytes() const { return totalBytes - startBytes; }
std::size_t AllocationMeter::count() const { return totalCount - startCount; }
