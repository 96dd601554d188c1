#pragma once

#include "platform/os/Clock.h"

#include <utility>

// A millisecond clock that moves only when a test sets it; the real clock is back
// when this goes out of scope.
class ManualClock {
public:
    explicit ManualClock(int32_t start = 1000)
        : now(start)
    {
        previous_ = platform::setClock([this] { return now; });
    }
    ~ManualClock() { platform::setClock(std::move(previous_)); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    int32_t now;

private:
    platform::Clock previous_;
};
