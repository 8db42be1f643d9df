#pragma once

// Counts heap allocations made on the calling thread while a scope is alive.
struct CountAllocations
{
    CountAllocations();
    ~CountAllocations();
    int count() const;

private:
    int start;
};
