/*
 * Provides the replaceable monotonic millisecond clock and the wall clock with its optional test
 * speed-up. A function held in one static slot replaces the real timer whenever it is non-empty.
 * The test wall clock reads its environment variable once, at the first call.
 */
#include "platform/os/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

namespace platform {
namespace {
Clock& currentClock()
{
    static Clock clock;
    return clock;
}

int32_t realMilliseconds()
{
    // The timer starts at the first call, so the count runs from then.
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

uint32_t secondsSinceEpoch()
{
    struct TestClock {
        bool on = false;
        int64_t start = 0;
        int64_t speed = 1;
        QElapsedTimer since;
    };
    static TestClock test = [] {
        TestClock clock;
        const QStringList words = qEnvironmentVariable("KESTRO_TEST_CLOCK").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool startRead = false, speedRead = false;
        if (words.size() == 2) {
            clock.start = words[0].toLongLong(&startRead);
            clock.speed = words[1].toLongLong(&speedRead);
        }
        // Both words must parse and be positive, otherwise the real clock is used.
        clock.on = startRead && speedRead && clock.start > 0 && clock.speed > 0;
        clock.since.start();
        return clock;
    }();
    if (test.on)
        return static_cast<uint32_t>(test.start + test.since.elapsed() * test.speed / 1000);
    return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
}

} // namespace platform
