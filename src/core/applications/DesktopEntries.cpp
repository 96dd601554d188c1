/*
 * Looks up an application's name and icon by its app id. It searches the applications/ folders of
 * the data folders in the order given and caches each answer, found or not, under the app id.
 * parse reads only the [Desktop Entry] group of one file's text and prefers the Name of the
 * configured language over the plain Name.
 */
#include "core/applications/DesktopEntries.h"

#include "platform/os/SafeFile.h"

#include <QDir>
#include <QList>
#include <utility>

DesktopEntries::DesktopEntries(QStringList dataFolders, QString language)
    : folders_(std::move(dataFolders))
    , language_(std::move(language))
{
}

QStringList DesktopEntries::standardDataFolders()
{
    // An unset or empty variable falls back to the XDG default. The home folder goes first, so the
    // user's own entries are found before the system's.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{home};
    // SkipEmptyParts drops the empty parts left by "::" or by a leading or trailing ":".
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir;
    return folders;
}

const DesktopEntries::Entry& DesktopEntries::find(const QString& appId)
{
    // Each app id touches the disk once. A miss is cached too, so an unknown id is not searched
    // for again.
    const auto known = known_.constFind(appId);
    if (known != known_.constEnd())
        return *known;
    Entry entry;
    // An app id names a file; one with a path in it names none.
    if (!appId.isEmpty() && !appId.contains(QLatin1Char('/'))) {
        for (const QString& folder : std::as_const(folders_)) {
            // A file larger than 1 MiB, or one that cannot be read, is passed over, and the search
            // moves on to the next folder.
            const platform::ReadResult file = platform::readFileSafely(
                folder + QStringLiteral("/applications/") + appId + QStringLiteral(".desktop"), 1024 * 1024);
            if (!file)
                continue;
            entry = parse(file.bytes, language_);
            // A file with no Name does not end the search. If no folder has a named entry, the
            // last entry parsed, with found false, is what gets cached.
            if (entry.found)
                break;
        }
    }
    // The returned reference points into known_, and a later insert into the hash may move
    // entries, so it is meant to be used before the next find.
    return *known_.insert(appId, entry);
}

DesktopEntries::Entry DesktopEntries::parse(const QByteArray& text, const QString& language)
{
    Entry entry;
    QString localizedName;
    // For example, language "es" looks for the key "Name[es]".
    const QByteArray localizedKey = "Name[" + language.toUtf8() + ']';
    bool inMainGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Every group header resets the flag, so keys under any later group, such as a desktop
        // action's, are ignored.
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Skips lines with no "=" and lines whose key would be empty ("=x").
        if (!inMainGroup || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (key == "Name")
            entry.name = value;
        else if (key == localizedKey)
            localizedName = value;
        else if (key == "Icon")
            entry.icon = value;
    }
    // The localized name wins whichever order the two keys appear in.
    if (!localizedName.isEmpty())
        entry.name = localizedName;
    // An entry counts as found only when it has a name; an Icon alone is not enough.
    entry.found = !entry.name.isEmpty();
    return entry;
}
