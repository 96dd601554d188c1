#pragma once

#include <QString>

namespace platform {

// The per-user settings store: texts kept by application, section and key. The
// program's store keeps one INI file per application, "<application>.ini", in
// Kestro's folder of $XDG_CONFIG_HOME (~/.config/Kestro when the variable is
// unset, empty or not an absolute path), with a group per section. A file kept
// straight in the configuration folder, where they were before, is copied into
// Kestro's folder the first time the application's settings are used, and the
// copy is used from then on. Tests install a store of their own.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or def when there is none.
    virtual QString read(const QString& application, const QString& section, const QString& key,
                         const QString& def) = 0;
    virtual void write(const QString& application, const QString& section, const QString& key,
                       const QString& value) = 0;
};

SettingsStore& settingsStore();
// Installs a store and returns the previous one; nullptr restores the INI store.
SettingsStore* setSettingsStore(SettingsStore* store);

// The user's configuration folder: $XDG_CONFIG_HOME, or ~/.config when the
// variable is unset, empty or not an absolute path. Worked out at each call.
QString configFolder();
// The user's folder of state kept between runs: $XDG_STATE_HOME, or ~/.local/state
// under the same rule.
QString stateFolder();

// The INI file that keeps an application's settings (in Kestro's folder),
// worked out from the environment at each call.
QString settingsFilePath(const QString& application);

} // namespace platform
