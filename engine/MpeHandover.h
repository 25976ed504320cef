#pragma once

#include "voices/MpeZones.h"

#include <atomic>
#include <cstdint>
#include <optional>

// The MPE zones between the message thread, which asks for them (the Options menu, the renderer, a
// loaded state), and the audio thread, which plays them and may change them on its own (RPN 6 and
// RPN 0 in the MIDI). Each way is one 64-bit atomic, so neither side waits or allocates.
class MpeHandover
{
public:
    // Message thread: the zones to play from the audio thread's next block on.
    void request (const MpeLayout& layout) noexcept { requested.store (layout.packed()); }

    // Any thread: the zones asked for and not yet taken, else those that play.
    MpeLayout current() const noexcept
    {
        const auto asked = requested.load();
        return MpeLayout::unpacked (asked != none ? asked : playing.load());
    }

    // Audio thread, at the start of a block: the zones asked for, if any. The request stays pending
    // until played () reports it done.
    std::optional<uint64_t> pendingRequest() const noexcept
    {
        const auto asked = requested.load();
        return asked != none ? std::optional<uint64_t> (asked) : std::nullopt;
    }

    // Audio thread, after the block: the zones that play now, and the request taken at its start,
    // which is then done with unless another has come since.
    void played (const MpeLayout& layout, std::optional<uint64_t> taken) noexcept
    {
        const auto code = layout.packed();
        if (playing.load (std::memory_order_relaxed) != code)
            playing.store (code);
        if (auto expected = taken.value_or (none); taken)
            requested.compare_exchange_strong (expected, none);
    }

private:
    static constexpr uint64_t none = ~uint64_t { 0 }; // no layout packs to this
    std::atomic<uint64_t> requested { none };
    std::atomic<uint64_t> playing { MpeLayout().packed() };
};
