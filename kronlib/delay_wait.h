#pragma once
// The wait behind DELAY, with the tick source and the pause between looks passed in,
// so that a counter that wraps can be tried without waiting for it.
#include <cstdint>

namespace kron {

template <class Tick, class Pause>
void delayWait(std::int32_t ms, Tick&& tick, Pause&& pause)
{
    // The limit is computed in 64 bits: ms - 8 must not wrap for the most negative ms.
    const std::int64_t limit = static_cast<std::int64_t>(ms) - 8;
    if (limit <= 0)
        return;
    const std::uint32_t start = tick();
    for (;;) {
        // Unsigned difference: correct across a wrap of the 32-bit counter.
        const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(tick() - start));
        if (elapsed >= limit)
            return;
        pause();
    }
}

} // namespace kron
