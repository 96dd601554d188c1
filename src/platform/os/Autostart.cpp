#include "platform/os/Autostart.h"

#include "platform/os/SafeFile.h"
#include "platform/os/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

QString autostartEntryPath()
{
    return configFolder() + QStringLiteral("/autostart/Kestro.desktop");
}

QString quotedExecArgument(const QString& executablePath)
{
    // Inside a quoted argument, ", `, $ and \ take a backslash.
    QString quoted;
    quoted.reserve(executablePath.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');

    // The Exec value is also a string value: its backslashes and control characters
    // are escaped once more, and a literal % is doubled so it is not a field code.
    return desktopStringValue(quoted).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString desktopStringValue(const QString& text)
{
    QString value;
    value.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

QByteArray autostartEntryText(const QString& executablePath)
{
    // Started at log-on, Kestro waits behind its notification-area icon. An entry
    // from before the option existed starts it with its window shown, and the next
    // start with the box ticked writes this one in its place. Once the program is
    // gone (the package removed, the folder deleted) TryExec has the session skip
    // the entry instead of failing to start it.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kestro\n"
                          "Comment=Watch physical memory and free it on demand\n"
                          "Icon=org.kestro.Kestro\n"
                          "TryExec=%1\n"
                          "Exec=%2 --minimized\n")
        .arg(desktopStringValue(executablePath), quotedExecArgument(executablePath))
        .toUtf8();
}

bool writeAutostartEntry(const QString& executablePath, QString* error)
{
    const QString path = autostartEntryPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("the folder \"%1\" cannot be created").arg(folder));
        return false;
    }
    const SaveResult saved = saveFileSafely(path, autostartEntryText(executablePath));
    if (!saved) {
        setError(error, saved.reason);
        return false;
    }
    return true;
}

bool removeAutostartEntry(QString* error)
{
    const QString path = autostartEntryPath();
    QFile file(path);
    if (file.remove())
        return true;
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink())
        return true;
    setError(error, QStringLiteral("\"%1\" cannot be removed: %2").arg(path, file.errorString()));
    return false;
}

} // namespace platform
