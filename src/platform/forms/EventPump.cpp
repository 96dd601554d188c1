/*
 * Holds one process-wide pump; processEvents runs it when set, otherwise Qt's event processing if
 * an application exists, else nothing.
 */
#include "platform/forms/EventPump.h"

#include <QCoreApplication>

namespace platform {
namespace {
EventPump& currentPump()
{
    static EventPump pump;
    return pump;
}
} // namespace

void processEvents()
{
    if (currentPump())
        currentPump()();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

EventPump setEventPump(EventPump pump)
{
    EventPump previous = std::move(currentPump());
    currentPump() = std::move(pump);
    return previous;
}

} // namespace platform
