/*
 * Checks PausedApplications against a fake cgroup tree: a stop signal quits the event loop and
 * what was paused is resumed, and at start units that are still frozen are offered for resuming.
 * FakeSystem builds a user cgroup with one application scope. freezeOf reads that scope's
 * cgroup.freeze file. ActionNotifier stands in as the desktop notifier for its lifetime and
 * records each notification and its action callback, so a test can pick an action as a user would.
 */
#include <app/PausedApplications.h>

#include <core/applications/ApplicationPause.h>
#include <core/language/Language.h>
#include <platform/os/DesktopNotifier.h>
#include <support/FakeCgroupTree.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

using support::FakeSystem;
using support::kUser;
using support::kUserService;

namespace {

const QString kEditor = QStringLiteral("app.slice/app-gnome-org.example.Editor-41.scope");

// Trimmed, so "1\n" compares as "1"; an empty array means the file could not be opened.
QByteArray freezeOf(const FakeSystem& system)
{
    QFile file(system.cgroupFile(kUserService + QLatin1Char('/') + kEditor, "cgroup.freeze"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

class ActionNotifier : public platform::DesktopNotifier {
public:
    // setDesktopNotifier returns the notifier in use before, which the destructor puts back.
    ActionNotifier() { previous_ = platform::setDesktopNotifier(this); }
    ~ActionNotifier() override { platform::setDesktopNotifier(previous_); }
    // The third argument, a callback, is ignored.
    void show(const QString& title, const QString& body, std::function<void()>) override
    {
        shown << title + QStringLiteral(" | ") + body;
    }
    void showWithActions(const QString& title, const QString& body, const QStringList& keysAndLabels,
                         std::function<void(const QString&)> onAction, std::function<void()>) override
    {
        shown << title + QStringLiteral(" | ") + body;
        actions = keysAndLabels;
        chosen = std::move(onAction);
    }
    QStringList shown;
    QStringList actions;
    std::function<void(const QString&)> chosen;

private:
    platform::DesktopNotifier* previous_;
};

} // namespace

// A SIGTERM ends the event loop as Quit does, and what this Kestro paused is resumed
// after it, through the kernel's checked writer.
TEST(PausedApplications, ASigtermQuitsAndWhatWasPausedIsResumed)
{
    FakeSystem system;
    system.userCgroup(QStringLiteral("app.slice"), 1);
    system.userUnit(kEditor);
    support::FakeFreezer freezer;
    // Pausing through the fake freezer returns 0 and writes 1 into the scope's freeze file.
    ASSERT_EQ(ApplicationPause(system.root(), kUser, QStringLiteral("org.example.Editor")).pause(freezer), 0);
    ASSERT_EQ(freezeOf(system), "1");

    // Saves the current handlers of all three stop signals so they can be restored after exec,
    // leaving the test process as it was.
    struct sigaction previous[3]{};
    const int stops[3] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i)
        ::sigaction(stops[i], nullptr, &previous[i]);
    PausedApplications::quitOnStopSignals(*qApp);
    // Raised once the loop runs; exec returning 0 shows the signal ended it as a normal quit.
    QTimer::singleShot(0, qApp, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QApplication::exec(), 0);
    for (int i = 0; i < 3; ++i)
        ::sigaction(stops[i], &previous[i], nullptr);

    // Resuming runs after the loop. It writes 0 back and leaves no paused unit recorded for this
    // program.
    PausedApplications::resumeOnQuit();
    EXPECT_EQ(freezeOf(system), "0");
    EXPECT_TRUE(PausedUnits::ofThisProgram().empty());
}

// At start, what is still frozen (a Kestro ended by kill -9 left it so, or the user
// paused it) is offered for resuming; "Resume" resumes it. Nothing frozen, nothing said.
TEST(PausedApplications, AtStartOffersToResumeWhatIsStillFrozen)
{
    // English is selected so the notification text can be compared with a fixed string.
    Language::use(Language::kEnglishKey);
    FakeSystem system;
    system.userCgroup(QStringLiteral("app.slice"), 1);
    system.userUnit(kEditor);
    ActionNotifier notifier;
    // Nothing is frozen yet, so no notification is shown.
    PausedApplications::offerToResumeFrozen(system.root(), kUser);
    EXPECT_TRUE(notifier.shown.isEmpty());

    // Marks the scope frozen in both files without this process having paused it.
    system.write(QStringLiteral("sys/fs/cgroup/") + kUserService + QLatin1Char('/') + kEditor
                     + QStringLiteral("/cgroup.freeze"),
                 "1\n");
    system.write(QStringLiteral("sys/fs/cgroup/") + kUserService + QLatin1Char('/') + kEditor
                     + QStringLiteral("/cgroup.events"),
                 "populated 1\nfrozen 1\n");
    PausedApplications::offerToResumeFrozen(system.root(), kUser);
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0], QStringLiteral("Paused applications | These applications are paused, by Kestro or "
                                                "by you, and stay stopped until resumed: org.example.Editor."));
    // Keys and labels alternate: the key "resume" and its label "Resume".
    EXPECT_EQ(notifier.actions, (QStringList{QStringLiteral("resume"), QStringLiteral("Resume")}));
    ASSERT_TRUE(notifier.chosen);
    // Choosing the key as a user would resumes the scope, and its freeze file goes back to 0.
    notifier.chosen(QStringLiteral("resume"));
    EXPECT_EQ(freezeOf(system), "0");
}
