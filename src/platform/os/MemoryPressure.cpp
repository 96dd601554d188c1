/*
 * Turns PSI memory text into a PressureReading. parse() scans the lines for "some " and "full ",
 * and the helpers pull name=value fields out of them. MemoryPressure keeps a KernelFile open and
 * maps a failed read to NoFile or Unreadable by its errno.
 */
#include "platform/os/MemoryPressure.h"

#include <QDir>
#include <QList>
#include <cerrno>

namespace platform {

namespace {
// The value of a "name=value" field of a PSI line, or nothing.
std::optional<QByteArray> field(const QByteArray& line, const char* name)
{
    // Fields are separated by spaces and the first one starting with name wins, so name carries
    // its "=" so that it matches only the whole field name.
    for (const QByteArray& part : line.split(' ')) {
        if (part.startsWith(name))
            return part.mid(qsizetype(qstrlen(name)));
    }
    return std::nullopt;
}

// The avg10 figure of a PSI line ("some avg10=1.23 avg60=..."), or -1.
double avg10(const QByteArray& line)
{
    const std::optional<QByteArray> text = field(line, "avg10=");
    if (!text)
        return -1;
    bool ok = false;
    const double value = text->toDouble(&ok);
    // -1 stands for missing, unparsable or negative, so callers test for >= 0.
    return ok && value >= 0 ? value : -1;
}

std::optional<uint64_t> total(const QByteArray& line)
{
    const std::optional<QByteArray> text = field(line, "total=");
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text->trimmed().toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}
} // namespace

PressureReading PressureReading::parse(const QByteArray& text)
{
    PressureReading reading;
    // status becomes Known only when a "some" line's avg10 reads; someTotalMicros is stored even
    // when it does not.
    reading.status = Status::Unreadable;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("some ")) {
            reading.someTotalMicros = total(line);
            const double value = avg10(line);
            if (value >= 0) {
                reading.someAvg10 = value;
                reading.status = Status::Known;
            }
        } else if (line.startsWith("full ")) {
            // A missing or unreadable "full" line leaves fullAvg10 at 0 and does not change
            // status.
            if (const double value = avg10(line); value >= 0)
                reading.fullAvg10 = value;
        }
    }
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
        // ENOENT means there is no PSI file at all; any other errno from the open or the read
        // counts as Unreadable.
        reading.status =
            file_.error() == ENOENT ? PressureReading::Status::NoFile : PressureReading::Status::Unreadable;
        return reading;
    }
    return PressureReading::parse(text);
}

} // namespace platform
