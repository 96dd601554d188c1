#pragma once

#include "platform/os/Reclaimer.h"

#include <QString>
#include <sys/types.h>
#include <vector>

// The kernel's side of pausing a cgroup v2 unit: cgroup.freeze, written "1" to stop
// every process in the cgroup and "0" to let them run on, and the "frozen" line of
// cgroup.events, which says whether the freeze has taken hold. Freezing is the only
// thing done to the processes: nothing is killed or signalled.
namespace platform {

enum class FreezeState {
    Unavailable, // no cgroup.freeze or no "frozen" in cgroup.events (cgroup v1, a kernel before 5.2)
    Running,
    Frozen,
};

// What cgroup.events in folder says.
FreezeState readFreezeState(const QString& cgroupFolder);

// Whether folder/cgroup.freeze is a plain file (not a link) that owner owns.
bool ownsFreezeFile(const QString& cgroupFolder, uid_t owner);

// Writes "1" (frozen) or "0" to folder/cgroup.freeze through writer, the one writer of
// the reclaim: opened without following links, owner checked on the open file.
// Returns 0 or the errno.
int writeFreeze(ReclaimWriter& writer, const QString& cgroupFolder, bool frozen, uid_t owner);

// The unified-hierarchy cgroups ("/user.slice/...") of the process that reads
// root/proc/self and of each of its parents up to pid 1, read from their
// /proc/PID/cgroup and /proc/PID/stat: the program's own unit and the units of the
// terminal or session that started it.
std::vector<QString> cgroupsOfSelfAndParents(const QString& root);

} // namespace platform
