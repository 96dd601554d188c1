#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The name and icon of applications by their app id, from the desktop entries
// (<app id>.desktop) in the XDG data folders' applications/ folders. Looked up once
// per app id and remembered.
class DesktopEntries {
public:
    struct Entry {
        bool found = false;
        QString name; // Name, or Name[<language>] where there is one
        QString icon; // Icon: a theme name or an absolute path
    };

    // dataFolders: the XDG data folders in order of preference; language: "es" or "en".
    DesktopEntries(QStringList dataFolders, QString language);

    // $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
    static QStringList standardDataFolders();

    const Entry& find(const QString& appId);

    // Name and Icon of the [Desktop Entry] group of a desktop file's text.
    static Entry parse(const QByteArray& text, const QString& language);

private:
    QStringList folders_;
    QString language_;
    QHash<QString, Entry> known_;
};
