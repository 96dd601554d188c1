/*
 * Pauses and resumes one application by freezing or thawing, through the cgroup v2 freezer, every
 * unit under the user's app.slice whose app id matches. The constructor finds those units, then
 * checks each one: the freezer must be there, the unit must not hold this program's cgroup or one
 * of its parents', and the user must own it. It keeps the first refusal it meets. pause() and
 * resume() write through a ReclaimWriter and record each frozen unit in the process-wide
 * PausedUnits registry, so that resumeAll() can thaw them later; pausedIds() lists the apps that
 * are frozen now.
 */
#include "core/applications/ApplicationPause.h"

#include "core/applications/UnitName.h"
#include "platform/os/Cgroups.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's app.slice folder, or empty where the unified hierarchy or the user
// manager is missing.
QString appSliceFolder(const QString& root, uid_t uid)
{
    // Without a unified (v2) path there is no cgroup2 hierarchy in which to find the user
    // manager's cgroup.
    const platform::ProcessCgroups process = platform::readProcessCgroups(root);
    if (!process.readable || !process.unifiedPath)
        return {};
    const QString unified = platform::findUnifiedRoot(root);
    if (unified.isEmpty())
        return {};
    const QString folder =
        unified + QLatin1Char('/') + platform::userManagerCgroup(process, uid) + QStringLiteral("/app.slice");
    // lstat does not follow links, so only a real directory named app.slice counts.
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return folder;
}

bool isOwnedFolder(const QString& folder, uid_t uid)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

// Whether folder is the cgroup of one of these processes' cgroups or holds it.
bool holdsAnyOf(const QString& folder, const QString& unifiedRoot, const std::vector<QString>& cgroups)
{
    // Assumes folder starts with unifiedRoot: with root "/sys/fs/cgroup",
    // "/sys/fs/cgroup/user.slice/x.scope" becomes "/user.slice/x.scope", the form the process
    // cgroup paths take.
    const QString unit = folder.mid(unifiedRoot.size()); // "/user.slice/.../app-x.scope"
    for (const QString& cgroup : cgroups) {
        // The added '/' matches the unit itself or a cgroup below it, never a sibling such as
        // "app-x.scope2".
        if (cgroup == unit || cgroup.startsWith(unit + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

ApplicationPause::ApplicationPause(QString root, uid_t uid, QString appId)
    : uid_(uid)
    , appId_(std::move(appId))
{
    // An id is a name, never a path: nothing with it can climb out of app.slice.
    if (appId_.isEmpty() || appId_.contains(QLatin1Char('/')) || appId_.contains(QStringLiteral(".."))
        || appId_ == QLatin1String(".")) {
        // units_ stays empty, so paused() reports false for a refused id.
        refusal_ = Refusal::BadId;
        return;
    }
    const QString appSlice = appSliceFolder(root, uid_);
    if (appSlice.isEmpty()) {
        refusal_ = Refusal::Unavailable;
        return;
    }
    // unitsBelow can return nested paths such as "app-graphical.slice/app-x.scope". Only the last
    // part's app id is compared, so every running instance of the app joins units_.
    for (const QString& unit : UnitName::unitsBelow(appSlice)) {
        if (UnitName::appId(unit.mid(unit.lastIndexOf(QLatin1Char('/')) + 1)) == appId_)
            units_.push_back(appSlice + QLatin1Char('/') + unit);
    }
    if (units_.empty()) {
        refusal_ = Refusal::NotRunning;
        return;
    }
    const QString unifiedRoot = platform::findUnifiedRoot(root);
    // These are the cgroups of this process and its parents. Refusing any unit that holds one
    // keeps the program from freezing itself or the terminal that started it.
    const std::vector<QString> starters = platform::cgroupsOfSelfAndParents(root);
    // The first failing unit decides the refusal. For a single unit, Unavailable is checked before
    // OwnUnit, and OwnUnit before NotOwned.
    for (const QString& unit : units_) {
        if (platform::readFreezeState(unit) == platform::FreezeState::Unavailable)
            refusal_ = Refusal::Unavailable;
        else if (holdsAnyOf(unit, unifiedRoot, starters))
            refusal_ = Refusal::OwnUnit;
        // Root's units are never the user's, even for a Kestro run by root.
        else if (uid_ == 0 || !isOwnedFolder(unit, uid_) || !platform::ownsFreezeFile(unit, uid_))
            refusal_ = Refusal::NotOwned;
        if (refusal_ != Refusal::None)
            return;
    }
}

ApplicationPause::ApplicationPause(QString appId)
    : ApplicationPause(QStringLiteral("/"), ::getuid(), std::move(appId))
{
}

bool ApplicationPause::paused() const
{
    if (units_.empty())
        return false;
    for (const QString& unit : units_) {
        if (platform::readFreezeState(unit) != platform::FreezeState::Frozen)
            return false;
    }
    return true;
}

int ApplicationPause::pause(platform::ReclaimWriter& writer) const
{
    return setFrozen(true, writer);
}

int ApplicationPause::resume(platform::ReclaimWriter& writer) const
{
    return setFrozen(false, writer);
}

int ApplicationPause::setFrozen(bool frozen, platform::ReclaimWriter& writer) const
{
    if (!possible())
        return EPERM;
    // Stops at the first error and returns it. Units handled before that stay frozen or thawed,
    // and stay recorded in the registry.
    for (const QString& unit : units_) {
        if (const int error = platform::writeFreeze(writer, unit, frozen, uid_))
            return error;
        // Remembering each frozen unit lets resumeAll thaw it even when no ApplicationPause object
        // is left.
        if (frozen)
            PausedUnits::ofThisProgram().remember(unit, uid_);
        else
            PausedUnits::ofThisProgram().forget(unit);
    }
    return 0;
}

QString ApplicationPause::whyNot() const
{
    switch (refusal_) {
    case Refusal::None: break;
    case Refusal::Unavailable:
        return QCoreApplication::translate("PauseTexts", "This system cannot pause an application: that needs "
                                                         "cgroup v2 and its freezer (Linux 5.2 or later).");
    case Refusal::NotRunning: return notAnApplication();
    case Refusal::BadId: return QCoreApplication::translate("PauseTexts", "An application id is a name, not a path.");
    case Refusal::OwnUnit:
        return QCoreApplication::translate("PauseTexts", "Kestro never pauses itself, nor the terminal or session "
                                                         "that started it.");
    case Refusal::NotOwned:
        return QCoreApplication::translate("PauseTexts", "This application belongs to another user.");
    }
    // Refusal::None gives an empty text.
    return QString();
}

QString ApplicationPause::notAnApplication()
{
    return QCoreApplication::translate("PauseTexts",
                                       "Only an application that runs as a unit of its own can be paused.");
}

ApplicationPause ApplicationPause::ofRow(const QString& root, uid_t uid, const ApplicationUsage& row)
{
    if (row.kind == ApplicationUsage::Kind::Application)
        return ApplicationPause(root, uid, row.id);
    // The constructor sets BadId for the empty id; that is overwritten here. Session and system
    // rows get Unavailable when there is no app.slice, else NotRunning, whose text says that only
    // unit applications can be paused.
    ApplicationPause refused(root, uid, QString());
    refused.refusal_ = appSliceFolder(root, uid).isEmpty() ? Refusal::Unavailable : Refusal::NotRunning;
    return refused;
}

QStringList ApplicationPause::pausedIds(const QString& root, uid_t uid)
{
    QStringList ids;
    const QString appSlice = appSliceFolder(root, uid);
    if (appSlice.isEmpty())
        return ids;
    for (const QString& unit : UnitName::unitsBelow(appSlice)) {
        const QString folder = appSlice + QLatin1Char('/') + unit;
        // One app may have several frozen units; the contains check lists its id once.
        const QString id = UnitName::appId(unit.mid(unit.lastIndexOf(QLatin1Char('/')) + 1));
        if (!ids.contains(id) && isOwnedFolder(folder, uid)
            && platform::readFreezeState(folder) == platform::FreezeState::Frozen)
            ids << id;
    }
    return ids;
}

QStringList ApplicationPause::pausedIds()
{
    return pausedIds(QStringLiteral("/"), ::getuid());
}

PausedUnits& PausedUnits::ofThisProgram()
{
    // A function-local static gives one registry per process, and C++ initializes it once even
    // when threads race.
    static PausedUnits units;
    return units;
}

void PausedUnits::remember(const QString& folder, uid_t owner)
{
    const QMutexLocker lock(&mutex_);
    // A unit that is paused twice is stored once, so it is resumed once.
    for (const Unit& unit : units_) {
        if (unit.folder == folder)
            return;
    }
    units_.push_back({folder, owner});
}

void PausedUnits::forget(const QString& folder)
{
    const QMutexLocker lock(&mutex_);
    std::erase_if(units_, [&](const Unit& unit) { return unit.folder == folder; });
}

bool PausedUnits::empty() const
{
    const QMutexLocker lock(&mutex_);
    return units_.empty();
}

void PausedUnits::resumeAll(platform::ReclaimWriter& writer)
{
    std::vector<Unit> units;
    {
        const QMutexLocker lock(&mutex_);
        // The swap empties the registry under the lock, and the writes then run without holding
        // it. A unit remembered during those writes waits for the next call.
        units.swap(units_);
    }
    for (const Unit& unit : units) {
        // Ownership is checked again, so a folder that has gone, or is no longer a directory owned
        // by that user, is skipped. writeFreeze's error is not used here.
        if (isOwnedFolder(unit.folder, unit.owner))
            platform::writeFreeze(writer, unit.folder, false, unit.owner);
    }
}
