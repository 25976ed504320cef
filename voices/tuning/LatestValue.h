#pragma once

#include <atomic>
#include <thread>
#include <type_traits>

namespace pig
{

// Hands the newest of the values other threads leave to a real-time thread that never waits and
// never allocates: a value left before the last one was taken replaces it. The value is copied in
// and out of one slot, whose owner is decided by the state. Writers may wait for one another and
// for a take under way, which is a copy of the value.
template <typename Value>
class LatestValue
{
    static_assert (std::is_trivially_copyable_v<Value>, "copied while the reader runs; nothing may allocate");

public:
    // Any thread but the reader's.
    void leave (const Value& value) noexcept
    {
        for (;;)
        {
            auto expected = state.load (std::memory_order_relaxed);
            if ((expected == empty || expected == full)
                && state.compare_exchange_weak (expected, writing, std::memory_order_acquire))
                break;
            std::this_thread::yield();
        }
        slot = value;
        state.store (full, std::memory_order_release);
    }

    // The reader: true, with the value, if one was left since the last take.
    bool take (Value& value) noexcept
    {
        int expected = full;
        if (! state.compare_exchange_strong (expected, reading, std::memory_order_acquire))
            return false;
        value = slot;
        state.store (empty, std::memory_order_release);
        return true;
    }

    // Whether a value waits to be taken (for the writer's own bookkeeping; it may change at once).
    bool isWaiting() const noexcept { return state.load (std::memory_order_acquire) == full; }

private:
    enum State
    {
        empty,
        writing,
        full,
        reading
    };

    Value slot {};
    std::atomic<int> state { empty };
};

} // namespace pig
