#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// A monotonic millisecond clock, read as a 32-bit value that wraps around like a
// system uptime counter. Tests replace it to make time pass without waiting.
int32_t milliseconds();

using Clock = std::function<int32_t()>;
// Installs a clock and returns the previous one; an empty clock restores the real one.
Clock setClock(Clock clock);

// The wall clock: seconds since the epoch, as the memory history stamps its samples.
// For the desktop tests alone, the environment's KESTRO_TEST_CLOCK="START SPEED"
// makes it read START (seconds since the epoch) when first read and then run SPEED
// times as fast as the real one, so that a test sees minutes pass in seconds.
uint32_t secondsSinceEpoch();

} // namespace platform
