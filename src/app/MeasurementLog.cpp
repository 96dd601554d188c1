/*
 * Writes test and benchmark lines to files that environment variables name. writeMeasurementLog
 * opens the named file anew on each call, then either appends or truncates. Two event filters feed
 * it: one on a window records the wall-clock time after its first paint, and one on the whole
 * application records each tooltip's text as it is shown. The watch functions install a filter
 * only when its variable is set, with the watched object as the filter's parent, so the filter is
 * deleted with it.
 */
#include "MeasurementLog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <ctime>

namespace {

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QObject* parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // seen_ stops later paints from posting more timers, and returning false lets the paint go
        // on as usual.
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // A zero timer fires once control is back in the event loop, that is after this paint
            // has finished.
            QTimer::singleShot(0, this, &FirstPaintWatch::write);
        }
        return false;
    }

private:
    static void write()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Seconds times 10^9 plus nanoseconds, for example 2 s and 5 ns give 2000000005; Replace
        // keeps only the latest start's line.
        writeMeasurementLog("KESTRO_FIRST_PAINT_LOG", QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec),
                            LogWrite::Replace);
    }

    bool seen_ = false;
};

class TooltipWatch : public QObject {
public:
    explicit TooltipWatch(QObject* parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event of the application passes here: the type is tested first.
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && qstrcmp(watched->metaObject()->className(), "QTipLabel") == 0) {
            // Qt's tooltip window is a QLabel, so the cast reaches its text; line breaks become
            // the two characters backslash and n, keeping one line per tooltip.
            if (const auto* tip = qobject_cast<const QLabel*>(watched))
                writeMeasurementLog("KESTRO_TOOLTIP_LOG",
                                    tip->text().replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8());
        }
        return false;
    }
};

} // namespace

void writeMeasurementLog(const char* variable, const QByteArray& line, LogWrite how)
{
    const QString path = qEnvironmentVariable(variable);
    // An unset or empty variable writes nothing.
    if (path.isEmpty())
        return;
    QFile file(path);
    // Truncate empties the file before writing, while Append adds to its end; a failed open writes
    // nothing and reports nothing.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (how == LogWrite::Append ? QIODevice::Append : QIODevice::Truncate);
    if (file.open(mode))
        file.write(line + '\n');
}

void watchFirstPaint(QWidget* window)
{
    if (qEnvironmentVariableIsSet("KESTRO_FIRST_PAINT_LOG"))
        window->installEventFilter(new FirstPaintWatch(window));
}

void watchTooltips(QCoreApplication* application)
{
    if (qEnvironmentVariableIsSet("KESTRO_TOOLTIP_LOG"))
        application->installEventFilter(new TooltipWatch(application));
}
