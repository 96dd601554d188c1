#include "SettingsFile.h"

#include "core/language/Language.h"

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

qsizetype lineEnd(const QByteArray& data, qsizetype from)
{
    for (qsizetype i = from; i < data.size(); ++i)
        if (data.at(i) == '\r' || data.at(i) == '\n')
            return i;
    return -1;
}

bool hasControlCharacter(const QByteArray& line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// Splits off one line starting at *pos. A line ends at CR LF, CR or LF, or at the
// end of the file; there is no line at all once the end is reached.
std::optional<QByteArray> nextLine(const QByteArray& data, bool wholeFile, qsizetype* pos)
{
    if (*pos >= data.size())
        return std::nullopt;
    qsizetype end = lineEnd(data, *pos);
    if (end < 0) {
        if (!wholeFile)
            return std::nullopt; // the line runs past everything a settings file may hold
        end = data.size();
    }
    if (end - *pos > kMaxLineLength)
        return std::nullopt;
    QByteArray line = data.mid(*pos, end - *pos);
    *pos = end + 1;
    if (data.at(end) == '\r' && *pos < data.size() && data.at(*pos) == '\n')
        ++*pos;
    return line;
}
} // namespace

QString executablePath()
{
    const QString& overridden = executablePathOverride();
    if (!overridden.isEmpty())
        return overridden;
    // The command line is read before the application object exists; the kernel
    // names the running executable then.
    if (!QCoreApplication::instance())
        return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QCoreApplication::applicationFilePath();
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
    // Four lines of the longest allowed length, with their ends, fit in this much. A
    // pipe or a device in the file's place is passed over at once, never waited on.
    const qsizetype window = 4 * (kMaxLineLength + 2);
    const platform::ReadResult file = platform::readFileStart(path, window);
    if (!file)
        return std::nullopt;
    const QByteArray& data = file.bytes;
    const bool wholeFile = file.whole;

    qsizetype pos = 0;
    QString lines[3];
    for (QString& line : lines) {
        const auto bytes = nextLine(data, wholeFile, &pos);
        if (!bytes || hasControlCharacter(*bytes))
            return std::nullopt;
        line = QString::fromLatin1(*bytes);
    }
    const auto fourth = nextLine(data, wholeFile, &pos);
    const int threshold = fourth ? usageThresholdValue(QString::fromLatin1(*fourth)) : 0;
    const auto fifth = fourth ? nextLine(data, wholeFile, &pos) : std::nullopt;
    return Lines{lines[0], lines[1], lines[2], threshold, !fifth || fifth->trimmed() != "0"};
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

QString shownLanguageKey(const std::optional<Lines>& lines)
{
    if (!lines || !checkBoxValue(lines->startWithSystem))
        return Language::kSpanishKey;
    return lines->languageKey;
}

int usageThresholdValue(const QString& untrimmed)
{
    // Spaces around the figure, as a hand edit leaves them, do not count (as on lines 1 and 2).
    const QString line = untrimmed.trimmed();
    if (line.isEmpty() || line.size() > 2)
        return 0;
    for (const QChar c : line)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    const int value = line.toInt();
    return value >= kMinUsageThreshold && value <= kMaxUsageThreshold ? value : 0;
}

QByteArray compose(int checkBoxValue, const QString& minutes, const QString& languageKey, int usageThreshold,
                   bool warnWhenLow)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QString::number(checkBoxValue) + crlf + minutes + crlf + languageKey + crlf;
    if (usageThreshold != 0 || !warnWhenLow)
        text += (usageThreshold != 0 ? QString::number(usageThreshold) : QString()) + crlf;
    if (!warnWhenLow)
        text += QStringLiteral("0") + crlf;
    return text.toLatin1();
}

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    const platform::SaveResult saved = platform::saveFileSafely(path, bytes);
    if (!saved && error)
        *error = saved.reason;
    return saved.ok;
}

} // namespace SettingsFile
