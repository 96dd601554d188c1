#include "platform/os/Clock.h"

#include <QElapsedTimer>

namespace platform {
namespace {
Clock& currentClock()
{
    static Clock clock;
    return clock;
}

int32_t realMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // Wraps like a 32-bit tick counter rather than overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(timer.elapsed()));
}
} // namespace

int32_t milliseconds()
{
    return currentClock() ? currentClock()() : realMilliseconds();
}

Clock setClock(Clock clock)
{
    Clock previous = std::move(currentClock());
    currentClock() = std::move(clock);
    return previous;
}

} // namespace platform
