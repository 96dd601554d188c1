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

} // namespace platform
