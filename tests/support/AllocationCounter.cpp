#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace testing_support
{
std::atomic<long>& allocationCount()
{
    static std::atomic<long> count { 0 };
    return count;
}

std::atomic<bool>& allocationCountingArmed()
{
    static std::atomic<bool> armed { false };
    return armed;
}
} // namespace testing_support

namespace
{
void* countedAllocation (std::size_t size)
{
    if (testing_support::allocationCountingArmed().load (std::memory_order_relaxed))
        testing_support::allocationCount().fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
