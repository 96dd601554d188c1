/*
 * Reads the kernel's memory pressure file through a kept-open KernelFile and turns it into a
 * PressureReading. A failed read becomes NoFile when errno is ENOENT and Unreadable otherwise; any
 * other text is parsed line by line, each avg10 figure going to "some" or "full" by the line's
 * prefix.
 */
#include "details/MemoryPressure.h"

#include <QDir>
#include <QList>
#include <cerrno>

namespace {
// The avg10 figure of a PSI line ("some avg10=1.23 avg60=..."), or -1.
double avg10(const QByteArray& line)
{
    for (const QByteArray& field : line.split(' ')) {
        if (field.startsWith("avg10=")) {
            bool ok = false;
            const double value = field.mid(6).toDouble(&ok);
            // A negative or unparsable figure gives -1, the same as a line with no avg10 field, so
            // parse skips that line.
            return ok && value >= 0 ? value : -1;
        }
    }
    return -1;
}
} // namespace

PressureReading PressureReading::parse(const QByteArray& text)
{
    PressureReading reading;
    reading.status = Status::Unreadable;
    bool some = false;
    for (const QByteArray& line : text.split('\n')) {
        const double value = avg10(line);
        if (value < 0)
            continue;
        if (line.startsWith("some ")) {
            reading.someAvg10 = value;
            some = true;
        } else if (line.startsWith("full ")) {
            reading.fullAvg10 = value;
        }
    }
    // Only a "some" line makes the reading Known; a text with just a "full" line stays Unreadable.
    if (some)
        reading.status = Status::Known;
    return reading;
}

MemoryPressure::MemoryPressure(const QString& root)
    : file_(QDir(root).filePath(QStringLiteral("proc/pressure/memory")))
{
}

PressureReading MemoryPressure::read()
{
    QByteArray text;
    if (!file_.read(text)) {
        PressureReading reading;
        reading.status =
            file_.error() == ENOENT ? PressureReading::Status::NoFile : PressureReading::Status::Unreadable;
        return reading;
    }
    return PressureReading::parse(text);
}
