#pragma once

#include <atomic>

// Counts heap allocations made while a scope is armed: operator new, malloc, calloc and realloc,
// counted in AllocationCounter.cpp for the whole test program.
namespace testing_support
{
std::atomic<long>& allocationCount();
std::atomic<bool>& allocationCountingArmed();

class ScopedAllocationCount
{
public:
    ScopedAllocationCount()
    {
        allocationCount() = 0;
        allocationCountingArmed() = true;
    }
    ~ScopedAllocationCount() { allocationCountingArmed() = false; }
    long count() const { return allocationCount().load(); }
};
} // namespace testing_support
