#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// AddressSanitizer and ThreadSanitizer own malloc: a malloc of ours would run before their run-time
// is ready (ThreadSanitizer crashes there), so under them allocations are counted by their hook.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define BORSTENHARFE_SANITIZER_OWNS_MALLOC 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BORSTENHARFE_SANITIZER_OWNS_MALLOC 1
#endif

#if BORSTENHARFE_SANITIZER_OWNS_MALLOC
// The sanitizer run-time's hook; gcc ships no header that declares it, clang's does the same.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*malloc_hook) (const volatile void*, std::size_t),
                                                         void (*free_hook) (const volatile void*));
#endif

namespace testing_support
{
std::atomic<long>& allocationCount()
{
    static std::atomic<long> count { 0 };
    return count;
}

bool& allocationCountingArmed()
{
    static thread_local bool armed = false; // constant-initialised: reading it never allocates
    return armed;
}
} // namespace testing_support

namespace
{
void countAllocation()
{
    if (testing_support::allocationCountingArmed())
        testing_support::allocationCount().fetch_add (1, std::memory_order_relaxed);
}

#if BORSTENHARFE_SANITIZER_OWNS_MALLOC
// The sanitizer reports every allocation to a hook instead.
void countMalloc (const volatile void*, std::size_t) { countAllocation(); }
void ignoreFree (const volatile void*) {}
[[maybe_unused]] const int mallocHooked = __sanitizer_install_malloc_and_free_hooks (countMalloc, ignoreFree);
#endif

void* allocateOrThrow (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if ! BORSTENHARFE_SANITIZER_OWNS_MALLOC
// JUCE's containers and long MIDI messages allocate with malloc and realloc, not operator new, so
// the C allocator's entry points are counted too. They pass on to glibc's own; free stays glibc's.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    countAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
}
#endif

// Every operator new ends in malloc, which counts it.
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
