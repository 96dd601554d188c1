#pragma once

#include <QString>

namespace platform {

// Where the program keeps a file it writes for itself (its settings file):
// - beside the executable when that folder is the running user's own and not one
//   of the system's (a build folder, or a copy unpacked in the user's home keeps
//   its files with it);
// - otherwise in the user's configuration folder, $XDG_CONFIG_HOME/Kestro
//   (~/.config/Kestro), which is created when missing. An installed program never
//   reads or writes a file in its own folder, whoever runs it, root included: a
//   file there would be read by every user after root's start wrote it.
QString programFilePath(const QString& executableFolder, const QString& fileName);

// Whether a program in this folder keeps its files beside it: the folder, with its
// links resolved, belongs to the user running this process and lies outside the
// system's folders (/usr, /bin, /sbin, /lib*, /opt, /etc, /snap and the like) and
// the user's own install prefix ~/.local.
bool keepsFilesBesideProgram(const QString& executableFolder);

} // namespace platform
