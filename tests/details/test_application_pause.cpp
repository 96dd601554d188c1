/*
 * Checks that pausing an application freezes only the cgroup units it runs in under the user's
 * app.slice, refuses unsafe targets before writing anything, and notices units left frozen.
 * FakeSystem builds a cgroup and /proc tree under a scratch root that ApplicationPause reads.
 * FakeFreezer is the writer that pause and resume go through, and it records each write. Pausing
 * also registers the units in PausedUnits::ofThisProgram(), a registry shared by the whole test
 * program, so each test must end with it empty or the next test inherits units to resume.
 */
#include <core/applications/ApplicationPause.h>

#include <support/FakeCgroupTree.h>

#include <QFile>
#include <gtest/gtest.h>

using Refusal = ApplicationPause::Refusal;
using support::FakeFreezer;
using support::FakeSystem;
using support::kUser;
using support::kUserService;

namespace {

// The editor's unit: a scope directly under app.slice whose name carries the id
// org.example.Editor.
const QString kEditor = QStringLiteral("app.slice/app-gnome-org.example.Editor-41.scope");

QByteArray freezeFile(const FakeSystem& system, const QString& unit)
{
    QFile file(system.cgroupFile(kUserService + QLatin1Char('/') + unit, "cgroup.freeze"));
    // Returning "(none)" for a file that cannot be opened keeps a missing cgroup.freeze apart from
    // an unfrozen "0".
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("(none)");
}

// The user's app.slice with an editor in a unit of its own, as systemd delegates it.
void addEditor(FakeSystem& system)
{
    system.userCgroup(QStringLiteral("app.slice"), 100 * 1048576);
    system.userUnit(kEditor);
}

} // namespace

// Paused: every unit of the application frozen, its row's id among the paused ones,
// remembered for the quit; resumed by Kestro's quit through the same checked writer.
TEST(ApplicationPause, FreezesTheApplicationsUnitsAndThawsThemAtQuit)
{
    FakeSystem system;
    addEditor(system);
    // A second editor unit, a service inside a slice of its own under app.slice, so finding the
    // units has to look into nested slices and match this naming form too. The Other-7 scope has a
    // different id and must stay at "0".
    const QString inSlice = QStringLiteral("app.slice/editors.slice/app-org.example.Editor@2.service");
    system.userCgroup(QStringLiteral("app.slice/editors.slice"), 0);
    system.userUnit(inSlice);
    system.userUnit(QStringLiteral("app.slice/app-gnome-org.example.Other-7.scope"));

    FakeFreezer kernel;
    const ApplicationPause editor(system.root(), kUser, QStringLiteral("org.example.Editor"));
    ASSERT_TRUE(editor.possible()) << editor.whyNot().toStdString();
    // Two units: the scope and the nested service, but not the Other-7 scope.
    ASSERT_EQ(editor.units().size(), 2u);
    EXPECT_FALSE(editor.paused());
    EXPECT_EQ(editor.pause(kernel), 0);
    EXPECT_EQ(freezeFile(system, kEditor), "1");
    EXPECT_EQ(freezeFile(system, inSlice), "1");
    EXPECT_EQ(freezeFile(system, QStringLiteral("app.slice/app-gnome-org.example.Other-7.scope")), "0");
    EXPECT_TRUE(editor.paused());
    // pausedIds is static and takes only the root and the user, so it finds the pause from the
    // tree rather than from this object.
    EXPECT_EQ(ApplicationPause::pausedIds(system.root(), kUser), QStringList{QStringLiteral("org.example.Editor")});

    // Resuming through the program-wide registry thaws both units and empties the registry.
    PausedUnits::ofThisProgram().resumeAll(kernel);
    EXPECT_EQ(freezeFile(system, kEditor), "0");
    EXPECT_EQ(freezeFile(system, inSlice), "0");
    EXPECT_FALSE(editor.paused());
    EXPECT_TRUE(PausedUnits::ofThisProgram().empty());

    // Resumed by hand, a unit is no longer Kestro's to resume.
    EXPECT_EQ(editor.pause(kernel), 0);
    // A resume done through the object takes its units out of the registry again, so the quit has
    // nothing left to thaw.
    EXPECT_EQ(editor.resume(kernel), 0);
    EXPECT_TRUE(PausedUnits::ofThisProgram().empty());
}

// What may never be paused: each case refused with its reason, and nothing written.
TEST(ApplicationPause, RefusesWhatIsNotTheUsersOwnApplication)
{
    // Each case changes a fresh tree that already holds the editor, then gives the id to ask for
    // and the refusal expected.
    struct Case {
        const char* name;
        std::function<void(FakeSystem&)> setUp;
        QString appId;
        Refusal refusal;
    };
    const QString unitPath = kUserService + QLatin1Char('/') + kEditor;
    const Case cases[] = {
        {"Kestro's own unit",
         [&](FakeSystem& s) { s.write(QStringLiteral("proc/self/cgroup"), "0::/" + unitPath.toUtf8() + "\n"); },
         QStringLiteral("org.example.Editor"), Refusal::OwnUnit},
        {"the unit of the terminal that started Kestro, two parents up",
         [&](FakeSystem& s) {
             // Pid 500 has parent 400, a shell in another scope. Pid 400 has parent 300, whose
             // cgroup is tab-3 inside the editor unit. The walk must go past the first parent and
             // reach the second to refuse with OwnUnit. The name "(a (odd) terminal)" holds
             // parentheses and spaces, so the parent pid has to be read after the closing ')' of
             // the whole name.
             s.write(QStringLiteral("proc/self/stat"), "500 (kestro) S 400 1 1 0\n");
             s.write(QStringLiteral("proc/400/stat"), "400 (sh) S 300 1 1 0\n");
             s.write(QStringLiteral("proc/400/cgroup"), "0::/" + kUserService.toUtf8() + "/app.slice/other.scope\n");
             s.write(QStringLiteral("proc/300/stat"), "300 (a (odd) terminal) S 1 1 1 0\n");
             s.write(QStringLiteral("proc/300/cgroup"), "0::/" + unitPath.toUtf8() + "/tab-3\n");
         },
         QStringLiteral("org.example.Editor"), Refusal::OwnUnit},
        {"a unit root owns",
         [&](FakeSystem& s) {
             s.cgroup(kUserService + QStringLiteral("/app.slice/app-org.example.Root-5.scope"), 0, 1);
             s.freezer(kUserService + QStringLiteral("/app.slice/app-org.example.Root-5.scope"), 0);
         },
         QStringLiteral("org.example.Root"), Refusal::NotOwned},
        {"another user's unit",
         [&](FakeSystem& s) {
             s.cgroup(kUserService + QStringLiteral("/app.slice/app-org.example.Theirs-5.scope"), 4343, 1);
             s.freezer(kUserService + QStringLiteral("/app.slice/app-org.example.Theirs-5.scope"), 4343);
         },
         QStringLiteral("org.example.Theirs"), Refusal::NotOwned},
        {"the user's folder with root's cgroup.freeze", [&](FakeSystem& s) { s.freezer(unitPath, 0); },
         QStringLiteral("org.example.Editor"), Refusal::NotOwned},
        {"a cgroup.freeze that is a link to a file of the user's",
         [&](FakeSystem& s) {
             // cgroup.freeze is replaced by a symbolic link to the unit's own memory.reclaim, a
             // file the user owns. The case expects NotOwned, so owning the link's target is not
             // enough.
             const QByteArray freeze = QFile::encodeName(s.cgroupFile(unitPath, "cgroup.freeze"));
             ::unlink(freeze.constData());
             ASSERT_EQ(
                 ::symlink(QFile::encodeName(s.cgroupFile(unitPath, "memory.reclaim")).constData(), freeze.constData()),
                 0);
         },
         QStringLiteral("org.example.Editor"), Refusal::NotOwned},
        {"a unit folder that is a link",
         [&](FakeSystem& s) {
             // A unit directory that is a symbolic link to the editor's does not count as a
             // running unit at all, hence NotRunning rather than NotOwned.
             ASSERT_EQ(::symlink(QFile::encodeName(s.cgroupFile(unitPath, "")).constData(),
                                 QFile::encodeName(s.cgroupFile(kUserService, "app.slice/app-org.example.Link-1.scope"))
                                     .constData()),
                       0);
         },
         QStringLiteral("org.example.Link"), Refusal::NotRunning},
        {"a unit outside app.slice",
         [&](FakeSystem& s) { s.userUnit(QStringLiteral("session.slice/app-org.example.Session-3.scope")); },
         QStringLiteral("org.example.Session"), Refusal::NotRunning},
        {"'..' in the id", [](FakeSystem&) {}, QStringLiteral("../session.slice"), Refusal::BadId},
        {"a path for an id", [](FakeSystem&) {}, QStringLiteral("app-x.slice/y"), Refusal::BadId},
        {"a kernel without the freezer",
         [&](FakeSystem& s) { ::unlink(QFile::encodeName(s.cgroupFile(unitPath, "cgroup.freeze")).constData()); },
         QStringLiteral("org.example.Editor"), Refusal::Unavailable},
        {"cgroup v1",
         [&](FakeSystem& s) {
             // A /proc/self/cgroup with v1 hierarchy lines and no cgroup.controllers at the tree's
             // root leaves no cgroup v2 freezer to write to, hence Unavailable.
             s.write(QStringLiteral("proc/self/cgroup"), "4:memory:/user/4242.user\n1:name=systemd:/user/4242.user\n");
             ::unlink(QFile::encodeName(s.cgroupFile(QString(), "cgroup.controllers")).constData());
         },
         QStringLiteral("org.example.Editor"), Refusal::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        addEditor(system);
        // setUp runs after addEditor, so a case can replace or remove the editor's files.
        c.setUp(system);
        FakeFreezer kernel;
        const ApplicationPause pause(system.root(), kUser, c.appId);
        EXPECT_EQ(pause.refusal(), c.refusal);
        EXPECT_FALSE(pause.whyNot().isEmpty());
        EXPECT_NE(pause.pause(kernel), 0);
        // The refusal is decided before any write, so the freezer must have recorded none.
        EXPECT_TRUE(kernel.writes.empty());
        EXPECT_FALSE(pause.paused());
        EXPECT_TRUE(ApplicationPause::pausedIds(system.root(), kUser).isEmpty());
    }
    EXPECT_TRUE(PausedUnits::ofThisProgram().empty());
}

// A unit found frozen at start (by the user, or by a Kestro killed with -9) is listed
// as paused; a frozen unit of another user's is not the user's to resume.
TEST(ApplicationPause, FindsWhatIsStillFrozen)
{
    FakeSystem system;
    addEditor(system);
    const QString theirs = kUserService + QStringLiteral("/app.slice/app-org.example.Theirs-5.scope");
    system.cgroup(theirs, 4343, 1);
    system.freezer(theirs, 4343);
    // The other user's unit reports "frozen 1" in cgroup.events, yet pausedIds must leave it out
    // because it is not kUser's.
    system.write(QStringLiteral("sys/fs/cgroup/") + theirs + QStringLiteral("/cgroup.events"), "frozen 1\n");
    system.write(QStringLiteral("sys/fs/cgroup/") + kUserService + QLatin1Char('/') + kEditor
                     + QStringLiteral("/cgroup.events"),
                 "populated 1\nfrozen 1\n");
    // Only the editor counts, found by the "frozen 1" line among its events.
    EXPECT_EQ(ApplicationPause::pausedIds(system.root(), kUser), QStringList{QStringLiteral("org.example.Editor")});
    // A freezer that says nothing of "frozen" is no pause.
    system.write(QStringLiteral("sys/fs/cgroup/") + kUserService + QLatin1Char('/') + kEditor
                     + QStringLiteral("/cgroup.events"),
                 "populated 1\n");
    EXPECT_TRUE(ApplicationPause::pausedIds(system.root(), kUser).isEmpty());
}
