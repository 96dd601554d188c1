#include "platform/os/ProgramFiles.h"

#include "platform/os/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
bool isWithin(const QString& folder, const QString& root)
{
    return folder == root || folder.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// Folders that hold installed programs or belong to the system, with all that lies
// under them. In the user's home, only the user's own install prefix ~/.local is
// one (a home may itself lie in a system folder, as /var/home does).
bool isSystemFolder(const QString& folder)
{
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (!home.isEmpty() && home != QLatin1String("/") && isWithin(folder, home))
        return isWithin(folder, home + QStringLiteral("/.local"));
    static const char* const kSystemFolders[] = {"/usr", "/bin", "/sbin", "/opt", "/etc",  "/snap", "/boot",
                                                 "/srv", "/nix", "/gnu",  "/app", "/proc", "/sys",  "/dev"};
    for (const char* system : kSystemFolders)
        if (isWithin(folder, QLatin1String(system)))
            return true;
    // /lib and its kin /lib32, /lib64, /libx32; and the root folder itself.
    return folder.startsWith(QLatin1String("/lib")) || folder == QLatin1String("/");
}
} // namespace

bool keepsFilesBesideProgram(const QString& executableFolder)
{
    const QString folder = QFileInfo(executableFolder).canonicalFilePath();
    if (folder.isEmpty() || isSystemFolder(folder))
        return false;
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid();
}

QString programFilePath(const QString& executableFolder, const QString& fileName)
{
    if (keepsFilesBesideProgram(executableFolder))
        return QDir(executableFolder).filePath(fileName);
    const QString folder = configFolder() + QStringLiteral("/Kestro");
    QDir().mkpath(folder); // a failure shows when the file is written
    return folder + u'/' + fileName;
}

} // namespace platform
