/*
 * Finds the units of one application under the user's app.slice and keeps a reclaim plan for them;
 * the plan is built in the constructor and run later. A first plan, for no units, tells whether
 * this system can reclaim at all and where the user's cgroup lies. Only then are units with a
 * matching app id looked for, and the plan is remade for them. run works on a copy of the plan,
 * and whyNot turns the plan's reason into a tooltip text.
 */
#include "core/applications/ApplicationReclaim.h"

#include "core/applications/UnitName.h"
#include "core/language/WatchTexts.h"

#include <unistd.h>

ApplicationReclaim::ApplicationReclaim(QString root, uid_t uid, QString appId)
    : root_(std::move(root))
    , uid_(uid)
    , appId_(std::move(appId))
{
    const platform::Reclaimer reclaimer(root_, uid_);
    // This plan for no units supplies unifiedRoot, userCgroup and the reason why reclaim may be
    // unavailable. If it is unavailable, or no app id was given, units_ stays empty.
    plan_ = reclaimer.planFor({});
    if (plan_.unavailable != platform::ReclaimUnavailable::None || appId_.isEmpty())
        return;
    const QString appSlice = QStringLiteral("app.slice");
    for (const QString& unit :
         UnitName::unitsBelow(plan_.unifiedRoot + QLatin1Char('/') + plan_.userCgroup + QLatin1Char('/') + appSlice)) {
        // Only the last path component names the unit. For example,
        // "app-graphical.slice/app-x-1234.scope" is matched on "app-x-1234.scope", whose app id is
        // "x", and it is kept as "app.slice/app-graphical.slice/app-x-1234.scope".
        if (UnitName::appId(unit.mid(unit.lastIndexOf(QLatin1Char('/')) + 1)) == appId_)
            units_.push_back(appSlice + QLatin1Char('/') + unit);
    }
    // With no match, the plan for no units is kept. whyNot then gives notAnApplication, and run
    // reports NoOwnedCgroup.
    if (!units_.empty())
        plan_ = reclaimer.planFor(units_);
}

ApplicationReclaim::ApplicationReclaim(QString appId)
    : ApplicationReclaim(QStringLiteral("/"), ::getuid(), std::move(appId))
{
}

platform::ReclaimReport ApplicationReclaim::run(platform::ReclaimWriter& writer, platform::ReclaimClock clock) const
{
    platform::Reclaimer reclaimer(root_, uid_, writer, std::move(clock));
    platform::Reclaimer::Plan plan = plan_;
    // The reason is set on the copy only, so plan_ keeps None and whyNot can still tell a row
    // without units apart from a kernel that cannot reclaim.
    if (plan.unavailable == platform::ReclaimUnavailable::None && units_.empty())
        plan.unavailable = platform::ReclaimUnavailable::NoOwnedCgroup;
    return reclaimer.run(plan);
}

QString ApplicationReclaim::whyNot() const
{
    using platform::ReclaimUnavailable;
    // The system's reasons come first. With none of them, a row without units gets
    // notAnApplication, and only a found application gets an empty text.
    switch (plan_.unavailable) {
    case ReclaimUnavailable::None: break;
    case ReclaimUnavailable::NoCgroupInfo:
    case ReclaimUnavailable::MemoryNotOnV2:
    case ReclaimUnavailable::NoUserCgroup:
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "This system does not let a program ask for one "
                                                                "application's memory back."));
    case ReclaimUnavailable::NoOwnedCgroup:
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "This application belongs to another user."));
    case ReclaimUnavailable::MemoryNotDelegated:
        return WatchTexts::text(
            QT_TRANSLATE_NOOP("WatchTexts", "This application's memory is not counted apart from the rest."));
    case ReclaimUnavailable::NoMemoryReclaim:
        return WatchTexts::text(QT_TRANSLATE_NOOP("WatchTexts", "This system's kernel cannot free one application's "
                                                                "memory (it needs Linux 5.19 or later)."));
    }
    if (!found())
        return notAnApplication();
    return QString();
}

QString ApplicationReclaim::notAnApplication()
{
    return WatchTexts::text(
        QT_TRANSLATE_NOOP("WatchTexts", "Only an application started as a unit of its own can be freed alone."));
}
