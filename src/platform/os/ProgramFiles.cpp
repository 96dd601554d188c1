#include "platform/os/ProgramFiles.h"

#include "platform/os/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace platform {

namespace {
// Asked of the system for this user (and this mount): a read-only file system or
// a folder of the system's says no, even to root.
bool userMayWriteIn(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
} // namespace

QString programFilePath(const QString& executableFolder, const QString& fileName)
{
    const QString beside = QDir(executableFolder).filePath(fileName);
    if (QFileInfo::exists(beside) || userMayWriteIn(executableFolder))
        return beside;
    const QString folder = configFolder() + QStringLiteral("/Kestro");
    QDir().mkpath(folder); // a failure shows when the file is written
    return folder + u'/' + fileName;
}

} // namespace platform
