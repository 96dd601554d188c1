#pragma once

#include <QByteArray>
#include <QString>

// Starting the program when the user logs on: the desktop's autostart entry
// "Kestro.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart when the
// variable is unset, empty or not an absolute path).
namespace platform {

// The full path of the entry, worked out from the environment at each call.
QString autostartEntryPath();

// The entry's text for an executable, with the path quoted for the Exec key.
QByteArray autostartEntryText(const QString& executablePath);

// The path as one quoted Exec argument, escaped for a desktop entry string value.
QString quotedExecArgument(const QString& executablePath);

// A text as a desktop entry's string value (TryExec, for one): backslashes, line
// breaks, tabs and carriage returns take their escapes.
QString desktopStringValue(const QString& text);

// Writes the entry atomically, creating the folder when it is missing. On failure
// returns false and, when given, sets *error to a sentence naming the cause.
bool writeAutostartEntry(const QString& executablePath, QString* error = nullptr);

// Removes the entry; an entry that is not there counts as removed.
bool removeAutostartEntry(QString* error = nullptr);

} // namespace platform
