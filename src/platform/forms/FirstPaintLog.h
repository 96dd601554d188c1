#pragma once

#include "platform/forms/MeasurementLog.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <ctime>

// Start-up measurement: with KESTRO_FIRST_PAINT_LOG naming a file, the wall-clock
// time (nanoseconds since the epoch) at which a window's first paint is done is
// written there once. The paint is done when control is back in the event loop, so
// the time is taken from a zero timer posted by the first paint event. Without the
// variable nothing is watched.
class FirstPaintLog : public QObject {
public:
    static void watch(QWidget* window)
    {
        if (qEnvironmentVariableIsSet("KESTRO_FIRST_PAINT_LOG"))
            window->installEventFilter(new FirstPaintLog(window));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, this, &FirstPaintLog::write);
        }
        return false;
    }

private:
    explicit FirstPaintLog(QObject* parent)
        : QObject(parent)
    {
    }

    void write()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        platform::writeMeasurementLog("KESTRO_FIRST_PAINT_LOG",
                                      QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec),
                                      platform::LogWrite::Replace);
    }

    bool seen_ = false;
};
