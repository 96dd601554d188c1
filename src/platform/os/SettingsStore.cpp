#include "platform/os/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace platform {

namespace {

// An application name is a file name here: a separator in it must not lead out
// of the folder.
QString fileNameFor(const QString& application)
{
    QString name = application;
    name.replace(u'/', u'_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_") + name;
    return name + QStringLiteral(".ini");
}

QString settingKey(const QString& section, const QString& key)
{
    return section + u'/' + key;
}

// The file where an application's settings were kept before they moved into
// Kestro's folder: straight in the configuration folder.
QString oldSettingsFilePath(const QString& application)
{
    return configFolder() + u'/' + fileNameFor(application);
}

// An application's settings file, taken over from its old place the first time
// it is asked for: a copy, so that nothing is lost should the copy fail.
QString adoptedSettingsFile(const QString& application)
{
    const QString path = settingsFilePath(application);
    const QString old = oldSettingsFilePath(application);
    if (!QFileInfo::exists(path) && QFileInfo(old).isFile() && QDir().mkpath(QFileInfo(path).path()))
        QFile::copy(old, path);
    return path;
}

class IniSettingsStore : public SettingsStore {
public:
    QString read(const QString& application, const QString& section, const QString& key, const QString& def) override
    {
        QSettings settings(adoptedSettingsFile(application), QSettings::IniFormat);
        const QVariant value = settings.value(settingKey(section, key));
        return value.isValid() ? value.toString() : def;
    }

    void write(const QString& application, const QString& section, const QString& key, const QString& value) override
    {
        QSettings settings(adoptedSettingsFile(application), QSettings::IniFormat);
        settings.setValue(settingKey(section, key), value);
        settings.sync();
    }
};

IniSettingsStore iniStore;
SettingsStore* current = &iniStore;

} // namespace

QString configFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString stateFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_STATE_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString settingsFilePath(const QString& application)
{
    return configFolder() + QStringLiteral("/Kestro/") + fileNameFor(application);
}

SettingsStore& settingsStore()
{
    return *current;
}

SettingsStore* setSettingsStore(SettingsStore* store)
{
    SettingsStore* previous = current;
    current = store ? store : &iniStore;
    return previous;
}

} // namespace platform
