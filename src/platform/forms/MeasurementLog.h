#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Desktop tests and benchmarks learn what the program showed, and when, from files
// that environment variables name (KESTRO_FIRST_PAINT_LOG, KESTRO_TOOLTIP_LOG,
// KESTRO_SHOWN_TEXTS_LOG). Without the variable nothing is written.
namespace platform {

enum class LogWrite { Append, Replace };

// Writes line and a line break to the file the variable names, if it names one.
inline void writeMeasurementLog(const char* variable, const QByteArray& line, LogWrite how = LogWrite::Append)
{
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        return;
    QFile file(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (how == LogWrite::Append ? QIODevice::Append : QIODevice::Truncate);
    if (file.open(mode))
        file.write(line + '\n');
}

} // namespace platform
