#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define BORSTENHARFE_COUNT_EVERY_MALLOC 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define BORSTENHARFE_COUNT_EVERY_MALLOC 1
#endif

#if BORSTENHARFE_COUNT_EVERY_MALLOC
 #include <sanitizer/allocator_interface.h>
#endif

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
void countAllocation()
{
    if (testing_support::allocationCountingArmed().load (std::memory_order_relaxed))
        testing_support::allocationCount().fetch_add (1, std::memory_order_relaxed);
}

#if BORSTENHARFE_COUNT_EVERY_MALLOC
// Under AddressSanitizer every heap allocation passes its allocator, so malloc and realloc are
// counted too: JUCE allocates with them (HeapBlock, a MidiMessage longer than eight bytes).
void countMalloc (const volatile void*, std::size_t) { countAllocation(); }
void ignoreFree (const volatile void*) {}
const bool countsEveryMalloc = __sanitizer_install_malloc_and_free_hooks (countMalloc, ignoreFree) != 0;
#else
constexpr bool countsEveryMalloc = false;
#endif

void* countedAllocation (std::size_t size)
{
    if (! countsEveryMalloc)
        countAllocation();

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
