#pragma once

#include "core/applications/ApplicationUsage.h"

#include "platform/os/CgroupFreezer.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

// Pausing one application: its units under the user's app.slice frozen through
// cgroup v2's cgroup.freeze, and thawed the same way. Which units may be paused is
// decided here: only units of the user's app.slice that the user owns (the folder and
// its cgroup.freeze, neither a link), never Kestro's own unit nor the unit of the
// terminal or session that started it. Nothing is killed or signalled.
class ApplicationPause {
public:
    // Why an application cannot be paused, or None.
    enum class Refusal {
        None,
        Unavailable, // no cgroup v2 freezer here (cgroup v1, an old kernel, no user manager)
        NotRunning,  // no unit of the user's app.slice has that id
        BadId,       // an id that names a path ("..", "/")
        OwnUnit,     // Kestro's own unit, or the unit of what started it
        NotOwned,    // root or another user owns the unit or its cgroup.freeze
    };

    ApplicationPause(QString root, uid_t uid, QString appId);
    // This machine, this user.
    explicit ApplicationPause(QString appId);

    Refusal refusal() const { return refusal_; }
    bool possible() const { return refusal_ == Refusal::None; }
    // Whether every unit of the application is frozen.
    bool paused() const;
    // The units' folders (absolute, under the unified root).
    const std::vector<QString>& units() const { return units_; }

    // Freezes (or thaws) every unit; 0, or the errno of the first write refused.
    // Refused with EPERM when not possible(). Each unit paused is remembered in
    // PausedUnits (and forgotten when resumed).
    int pause(platform::ReclaimWriter& writer = platform::kernelReclaimWriter()) const;
    int resume(platform::ReclaimWriter& writer = platform::kernelReclaimWriter()) const;

    // Why it cannot be paused, in the interface language; empty when it can.
    QString whyNot() const;
    // Why a row that is no application of its own cannot be paused.
    static QString notAnApplication();
    // What pausing a row of the list would do: its application's units, or, for the
    // session's and the system's rows (never paused, whatever a unit may be named),
    // a refusal that says why: the system cannot pause anything (no unified hierarchy
    // or no user manager), else notAnApplication().
    static ApplicationPause ofRow(const QString& root, uid_t uid, const ApplicationUsage& row);

    // The ids of the applications whose units under the user's app.slice are frozen
    // now (Kestro's doing or the user's), in the order of the units' names.
    static QStringList pausedIds(const QString& root, uid_t uid);
    static QStringList pausedIds();

private:
    int setFrozen(bool frozen, platform::ReclaimWriter& writer) const;

    uid_t uid_;
    QString appId_;
    std::vector<QString> units_;
    Refusal refusal_ = Refusal::None;
};

// What this Kestro paused, so that it resumes all of it when it quits.
class PausedUnits {
public:
    static PausedUnits& ofThisProgram();

    void remember(const QString& folder, uid_t owner);
    void forget(const QString& folder);
    bool empty() const;
    // Thaws every unit remembered that is still there (the same owner and link
    // checks as any write) and forgets them all.
    void resumeAll(platform::ReclaimWriter& writer = platform::kernelReclaimWriter());

private:
    struct Unit {
        QString folder;
        uid_t owner;
    };
    mutable QMutex mutex_;
    std::vector<Unit> units_;
};
