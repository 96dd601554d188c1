#pragma once

#include <QString>

namespace platform {

// Where the program keeps a file it writes for itself (its settings file):
// - beside the executable, when the file is already there or this user may write
//   in that folder (a portable copy or a build folder keeps its files with it);
// - otherwise in the user's configuration folder, $XDG_CONFIG_HOME/Kestro
//   (~/.config/Kestro), which is created when missing (an installed program, whose
//   folder belongs to the system).
QString programFilePath(const QString& executableFolder, const QString& fileName);

} // namespace platform
