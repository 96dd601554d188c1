#pragma once

#include "core/applications/ApplicationList.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

// An application of the user's that the system ended for want of memory.
struct ApplicationClosed {
    enum class Reason {
        OomKill,      // the kernel's out-of-memory killer ended a process of it
        OomGroupKill, // the kernel ended its whole unit at once (memory.oom.group)
        SystemdOomd,  // systemd-oomd ended its unit
    };
    QString id;        // its app id
    QString name;      // its name from the desktop entry, else the id
    uint32_t time = 0; // seconds since the epoch
    Reason reason = Reason::OomKill;

    // "oom-kill", "oom-group-kill", "systemd-oomd": what scripts are given.
    static QString reasonKey(Reason reason);
};

// Tells, from the kill counts of the user's application units read once a second, which
// applications the system closed since the read before: a unit whose memory.events
// count rose, and a unit gone since then where app.slice's count rose by more than the
// units still there account for (systemd removes a unit once its last process ended).
// The first read only learns the counts: kills from before it are not news. systemd-oomd's
// word is taken for the user's own units alone.
class ClosedApplicationsDetector {
public:
    // The applications closed since the last read; one for each app id.
    std::vector<ApplicationClosed> countsRead(const UnitKillCounts& counts, uint32_t time);

    // systemd-oomd ended cgroup: the application it was, where cgroup is a unit of the
    // user's app.slice (ownAppSlice, as systemd-oomd writes paths: "/user.slice/.../app.slice";
    // platform::UserAppSlice::pathInHierarchy).
    std::optional<ApplicationClosed> oomdKilled(const QString& cgroup, const QString& ownAppSlice, uint32_t time) const;

    // The app id of the unit cgroup lies in, where it lies under appSlice (both paths as
    // systemd-oomd writes them, from the hierarchy's root); nothing for any other path.
    static std::optional<QString> appIdBelow(const QString& cgroup, const QString& appSlice);

private:
    std::optional<UnitKillCounts> last_;
};
