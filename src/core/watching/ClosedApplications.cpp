/*
 * Turns successive readings of the kill counters of the user's application units and of app.slice
 * into a list of applications closed since the reading before, and maps cgroup paths reported by
 * systemd-oomd to app ids. countsRead keeps the previous reading in last_: the first reading only
 * stores it, and a reading without units drops it, so the next one is stored rather than compared.
 * oomdKilled uses last_ only to look up a display name, and appIdBelow is a pure path check that
 * needs no state.
 */
#include "core/watching/ClosedApplications.h"

#include "core/applications/UnitName.h"
#include "platform/os/Cgroups.h"

#include <QSet>
#include <QStringList>

namespace {

// How much a count rose: nothing where either reading is unknown or it went down (a
// unit made again under the same name).
uint64_t rise(const std::optional<uint64_t>& before, const std::optional<uint64_t>& now)
{
    // For example, 3 then 5 gives 2, while 5 then 2 gives 0 rather than wrapping round as unsigned
    // subtraction would.
    return before && now && *now > *before ? *now - *before : 0;
}

} // namespace

QString ApplicationClosed::reasonKey(Reason reason)
{
    switch (reason) {
    case Reason::OomKill:
        return QStringLiteral("oom-kill");
    case Reason::OomGroupKill:
        return QStringLiteral("oom-group-kill");
    case Reason::SystemdOomd:
        return QStringLiteral("systemd-oomd");
    }
    // Reached only for a value outside the three enumerators; it gives an empty key.
    return {};
}

std::vector<ApplicationClosed> ClosedApplicationsDetector::countsRead(const UnitKillCounts& counts, uint32_t time)
{
    std::vector<ApplicationClosed> closed;
    // Dropping the stored reading means kills that happen while units cannot be read are never
    // reported later as news.
    if (!counts.units) {
        last_.reset();
        return closed;
    }
    if (!last_) {
        last_ = counts;
        return closed;
    }
    // Keeps one entry per app id, since several units may belong to one application; a group kill
    // upgrades an earlier plain kill for that id, never the other way round.
    const auto add = [&closed, time](const QString& id, const QString& name, ApplicationClosed::Reason reason) {
        for (ApplicationClosed& known : closed) {
            if (known.id == id) {
                if (reason == ApplicationClosed::Reason::OomGroupKill)
                    known.reason = reason;
                return;
            }
        }
        closed.push_back(ApplicationClosed{id, name, time, reason});
    };
    // Indexes the previous reading by cgroup path so each present unit finds its earlier counts.
    QHash<QString, const UnitKillCounts::Unit*> before;
    for (const UnitKillCounts::Unit& unit : last_->unitCounts)
        before.insert(unit.path, &unit);
    // A unit that came since the last read started from no kills.
    const platform::OomKills none{0, 0};
    // Totals of what the present units explain, compared below with app.slice's own rise.
    uint64_t killsSeen = 0;
    uint64_t groupKillsSeen = 0;
    QSet<QString> present;
    for (const UnitKillCounts::Unit& unit : counts.unitCounts) {
        present.insert(unit.path);
        const UnitKillCounts::Unit* was = before.value(unit.path);
        const platform::OomKills& then = was ? was->kills : none;
        const uint64_t kills = rise(then.oomKill, unit.kills.oomKill);
        const uint64_t groupKills = rise(then.oomGroupKill, unit.kills.oomGroupKill);
        killsSeen += kills;
        groupKillsSeen += groupKills;
        // Within one unit a group kill takes precedence over plain kills.
        if (groupKills > 0)
            add(unit.id, unit.name, ApplicationClosed::Reason::OomGroupKill);
        else if (kills > 0)
            add(unit.id, unit.name, ApplicationClosed::Reason::OomKill);
    }
    // Kills app.slice counted that no unit still there accounts for happened in the
    // units gone since: named where they are few enough to tell.
    const uint64_t killsGone = rise(last_->slice.oomKill, counts.slice.oomKill);
    const uint64_t groupKillsGone = rise(last_->slice.oomGroupKill, counts.slice.oomGroupKill);
    // For example, app.slice rose by 3 and present units explain 1, leaving 2: two distinct gone
    // app ids are both named, but three are not, since the 2 kills cannot be assigned among them.
    if (killsGone > killsSeen) {
        std::vector<const UnitKillCounts::Unit*> gone;
        QSet<QString> goneIds;
        // Gone units are counted once per app id, so an application with several vanished units
        // needs only one unexplained kill.
        for (const UnitKillCounts::Unit& unit : last_->unitCounts) {
            if (!present.contains(unit.path) && !goneIds.contains(unit.id)) {
                goneIds.insert(unit.id);
                gone.push_back(&unit);
            }
        }
        if (!gone.empty() && uint64_t(gone.size()) <= killsGone - killsSeen) {
            // The gone units are called group-killed only when app.slice's group count rose beyond
            // what the present units explain.
            const auto reason = groupKillsGone > groupKillsSeen ? ApplicationClosed::Reason::OomGroupKill
                                                                : ApplicationClosed::Reason::OomKill;
            for (const UnitKillCounts::Unit* unit : gone)
                add(unit->id, unit->name, reason);
        }
    }
    last_ = counts;
    return closed;
}

std::optional<QString> ClosedApplicationsDetector::appIdBelow(const QString& cgroup, const QString& appSlice)
{
    const std::optional<QStringList> slice = platform::ProcessCgroups::levels(appSlice);
    const std::optional<QStringList> levels = platform::ProcessCgroups::levels(cgroup);
    if (!slice || !levels || slice->isEmpty() || levels->size() <= slice->size()
        || levels->mid(0, slice->size()) != *slice)
        return std::nullopt;
    // Slices may lie between app.slice and the unit; the first level that is none is the unit.
    const QStringList below = levels->mid(slice->size());
    // At most kMaxSliceDepth + 1 levels are examined; a path holding only slices there gives
    // nothing.
    for (qsizetype i = 0; i < below.size() && i <= platform::kMaxSliceDepth; ++i) {
        if (below[i].endsWith(QLatin1String(".slice")))
            continue;
        const QString id = UnitName::appId(below[i]);
        // The first non-slice level decides the outcome: an empty id from UnitName::appId gives
        // nothing rather than checking deeper levels.
        return id.isEmpty() ? std::nullopt : std::optional(id);
    }
    return std::nullopt;
}

std::optional<ApplicationClosed> ClosedApplicationsDetector::oomdKilled(const QString& cgroup,
                                                                        const QString& ownAppSlice,
                                                                        uint32_t time) const
{
    const std::optional<QString> id = appIdBelow(cgroup, ownAppSlice);
    if (!id)
        return std::nullopt;
    // Before any reading, or when no stored unit has this id, the id itself serves as the name.
    QString name = *id;
    if (last_) {
        for (const UnitKillCounts::Unit& unit : last_->unitCounts) {
            if (unit.id == *id) {
                name = unit.name;
                break;
            }
        }
    }
    return ApplicationClosed{*id, name, time, ApplicationClosed::Reason::SystemdOomd};
}
