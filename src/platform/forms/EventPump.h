#pragma once

#include <functional>

namespace platform {

// The pending-event pump. Handlers call processEvents() at the points where they
// let other events run; tests replace the pump to run a nested handler exactly there.
void processEvents();

using EventPump = std::function<void()>;
// Installs a pump and returns the previous one; an empty pump restores Qt's.
EventPump setEventPump(EventPump pump);

} // namespace platform
