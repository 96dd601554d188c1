#include "SettingsFile.h"

#include "platform/os/SafeFile.h"
#include "platform/os/ProgramFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace SettingsFile {

namespace {
QString& executablePathOverride()
{
    static QString path;
    return path;
}

// Splits off one line starting at *pos. A line ends at CR (CR LF counts as one
// end) or at the end of the file; there is no line at all once the end is reached.
std::optional<QByteArray> nextLine(const QByteArray& data, bool wholeFile, qsizetype* pos)
{
    if (*pos >= data.size())
        return std::nullopt;
    qsizetype end = data.indexOf('\r', *pos);
    if (end < 0) {
        if (!wholeFile)
            return std::nullopt; // the line runs past everything a settings file may hold
        end = data.size();
    }
    if (end - *pos > kMaxLineLength)
        return std::nullopt;
    QByteArray line = data.mid(*pos, end - *pos);
    *pos = end + 1;
    if (*pos < data.size() && data.at(*pos) == '\n')
        ++*pos;
    return line;
}
} // namespace

QString executablePath()
{
    const QString& overridden = executablePathOverride();
    return overridden.isEmpty() ? QCoreApplication::applicationFilePath() : overridden;
}

void setExecutablePathForTesting(const QString& path)
{
    executablePathOverride() = path;
}

QString path()
{
    return platform::programFilePath(QFileInfo(executablePath()).absolutePath(), QStringLiteral("config.ini"));
}

std::optional<Lines> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Three lines of the longest allowed length, with their ends, fit in this much.
    const qsizetype window = 3 * (kMaxLineLength + 2);
    const QByteArray data = file.read(window);
    const bool wholeFile = file.atEnd();
    file.close();

    qsizetype pos = 0;
    QString lines[3];
    for (QString& line : lines) {
        const auto bytes = nextLine(data, wholeFile, &pos);
        if (!bytes)
            return std::nullopt;
        line = QString::fromLatin1(*bytes);
    }
    return Lines{lines[0], lines[1], lines[2]};
}

std::optional<int> checkBoxValue(const QString& line)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(line.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number); // halves to even
    if (rounded == 0 || rounded == 1 || rounded == 2)
        return static_cast<int>(rounded);
    return std::nullopt;
}

QByteArray compose(int checkBoxValue, const QString& minutes, const QString& languageKey)
{
    const QString crlf = QStringLiteral("\r\n");
    return (QString::number(checkBoxValue) + crlf + minutes + crlf + languageKey + crlf).toLatin1();
}

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    const platform::SaveResult saved = platform::saveFileSafely(path, bytes);
    if (!saved && error)
        *error = saved.reason;
    return saved.ok;
}

} // namespace SettingsFile
