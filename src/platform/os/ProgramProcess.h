#pragma once

#include <QtGlobal>

namespace platform {

// Whether the process pid is another running copy of this program for this user:
// it exists, belongs to the user running this process, and runs an executable of
// the same file name as this one (a copy upgraded while it runs still counts).
// Where its executable cannot be read, its command name stands in for it. The
// process itself counts as a copy of this program.
bool runsThisProgram(qint64 pid);

} // namespace platform
