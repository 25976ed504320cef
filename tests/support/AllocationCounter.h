#pragma once

#include <atomic>

// Counts heap allocations made on a thread while a scope is armed there: operator new, malloc,
// calloc and realloc, counted in AllocationCounter.cpp for the whole test program. Only the arming
// thread counts (the audio thread, around processBlock): JUCE's own threads allocate whenever they
// like (JUCE 8's timer thread posts its messages to the message queue from the start).
namespace testing_support
{
std::atomic<long>& allocationCount();
bool& allocationCountingArmed(); // on the calling thread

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
