/*
 * Prepares, for one application id, the plan for asking the kernel to give back that application's
 * memory, and runs it when asked. The constructor first asks a platform::Reclaimer for a plan with
 * no units, which says whether the system allows reclaim at all. Only if it does, and the id is
 * non-empty, does it walk app.slice below the user's cgroup for units of that id, and then plan
 * again for them. run() carries out a copy of the stored plan with the caller's writer and clock.
 * whyNot() turns the plan's reason, or the lack of a unit, into a sentence in the chosen language.
 */
#include "details/ApplicationReclaim.h"

#include "details/UnitName.h"
#include "details/WatchTexts.h"

#include <QDir>
#include <unistd.h>

namespace {
// Slices nest: app.slice is depth 0, so units are sought at most four slice levels below it.
// Deeper slices are skipped, which also bounds the recursion.
constexpr int kMaxSliceDepth = 4;

// The units under folder (app.slice, or a slice below it) whose app id is appId.
void collectUnits(const QString& folder, const QString& relative, const QString& appId, int depth,
                  std::vector<QString>& units)
{
    // Only real directories, sorted by name, so units come out in a stable order; symbolic links
    // are left out, so the walk never follows one.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        // A name ending in .slice is descended into, and any other directory is a unit when its
        // app id equals appId. Paths stay relative: "app.slice" plus "s.slice" plus unit "u" gives
        // "app.slice/s.slice/u".
        if (name.endsWith(QLatin1String(".slice"))) {
            if (depth < kMaxSliceDepth)
                collectUnits(folder + QLatin1Char('/') + name, relative + QLatin1Char('/') + name, appId, depth + 1,
                             units);
        } else if (UnitName::appId(name) == appId) {
            units.push_back(relative + QLatin1Char('/') + name);
        }
    }
}
} // namespace

ApplicationReclaim::ApplicationReclaim(QString root, uid_t uid, QString appId)
    : root_(std::move(root))
    , uid_(uid)
    , appId_(std::move(appId))
{
    // A plan for no units only checks what the system allows; its unifiedRoot and userCgroup say
    // where the units are looked for.
    const platform::Reclaimer reclaimer(root_, uid_);
    plan_ = reclaimer.planFor({});
    // When the system refuses, or there is no id, units_ stays empty and plan_ keeps the reason
    // for whyNot() to report.
    if (plan_.unavailable != platform::ReclaimUnavailable::None || appId_.isEmpty())
        return;
    const QString appSlice = QStringLiteral("app.slice");
    collectUnits(plan_.unifiedRoot + QLatin1Char('/') + plan_.userCgroup + QLatin1Char('/') + appSlice, appSlice,
                 appId_, 0, units_);
    // With no matching unit the first plan is kept, with reason None; whyNot() then falls through
    // to the unit check.
    if (!units_.empty())
        plan_ = reclaimer.planFor(units_);
}

// The real filesystem root and the running user.
ApplicationReclaim::ApplicationReclaim(QString appId)
    : ApplicationReclaim(QStringLiteral("/"), ::getuid(), std::move(appId))
{
}

platform::ReclaimReport ApplicationReclaim::run(platform::ReclaimWriter& writer, platform::ReclaimClock clock) const
{
    // A fresh Reclaimer bound to the caller's writer and clock. The object's own state is only
    // read, and the window runs it on a copy in a worker thread.
    platform::Reclaimer reclaimer(root_, uid_, writer, std::move(clock));
    platform::Reclaimer::Plan plan = plan_;
    // A system that allows reclaim but holds no unit of this id becomes NoOwnedCgroup on the local
    // copy, so the report carries a reason; plan_ itself is untouched.
    if (plan.unavailable == platform::ReclaimUnavailable::None && units_.empty())
        plan.unavailable = platform::ReclaimUnavailable::NoOwnedCgroup;
    return reclaimer.run(plan);
}

QString ApplicationReclaim::whyNot(bool english) const
{
    using platform::ReclaimUnavailable;
    // Each refusal has its own text. None goes on to the unit check below, and an empty string
    // means there is nothing to explain.
    switch (plan_.unavailable) {
    case ReclaimUnavailable::None: break;
    // All three mean the system offers no per-application memory control to ask through.
    case ReclaimUnavailable::NoCgroupInfo:
    case ReclaimUnavailable::MemoryNotOnV2:
    case ReclaimUnavailable::NoUserCgroup:
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "This system does not let a program ask for one "
                                                                "application's memory back."),
                                english);
    case ReclaimUnavailable::NoOwnedCgroup:
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "This application belongs to another user."), english);
    case ReclaimUnavailable::MemoryNotDelegated:
        return WatchTexts::text(
            QT_TRANSLATE_NOOP("WatchTexts", "This application's memory is not counted apart from the rest."), english);
    case ReclaimUnavailable::NoMemoryReclaim:
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "This system's kernel cannot free one application's "
                                                                "memory (it needs Linux 5.19 or later)."),
                                english);
    }
    if (!found())
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "Only an application started as a unit of its own "
                                                                "can be freed alone."),
                                english);
    return QString();
}
