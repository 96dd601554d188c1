#pragma once

#include <core/settings/SettingsFile.h>

#include <QTemporaryDir>

// Points the program's own folder (where config.ini lives) into a fresh temporary
// folder for the lifetime of the object, so a test never reads or writes settings
// beside the test binary.
class ScopedExecutableFolder {
public:
    ScopedExecutableFolder() { SettingsFile::setExecutablePathForTesting(folder.filePath(QStringLiteral("kestro"))); }
    ~ScopedExecutableFolder() { SettingsFile::setExecutablePathForTesting(QString()); }
    QTemporaryDir folder;
};
