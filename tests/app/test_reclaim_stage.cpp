/*
 * Tests how a memory reclaim report becomes a title, summary, details and exit status, how the
 * --optimise command runs and prints that report, and how the main window runs the reclaim stage
 * and tells the user the result. The helpers reclaimed and unavailable build reports whose figures
 * are multiples of kDisplayMB, so every expected string can be written in whole megabytes.
 * RefusingAllocator replaces allocation for the window, and RecordingNotifier replaces desktop
 * notifications. The fixture connects a fake cgroup tree and fake kernel to the window's stage, so
 * a test can see the writes and the thread that makes them. Each text check first calls
 * Language::use, because the expected strings are in one language.
 */
#include "core/language/Language.h"
#include <app/OptimiseCommand.h>
#include <core/language/ReclaimReportText.h>
#include <app/ReclaimStage.h>
#include <app/frmindex.h>

#include <support/FakeCgroupTree.h>
#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <tray/modSystray.h>

#include "platform/os/DesktopNotifier.h"

#include <QCoreApplication>
#include <QProcess>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <controls/button/ctlButton.h>
#include <gtest/gtest.h>

using platform::CgroupReclaim;
using platform::ReclaimReport;
using platform::ReclaimUnavailable;
using support::MB;

namespace {

// The byte count the report text treats as one megabyte, as the first test shows: reclaimed(40 *
// kDisplayMB) is titled "Freed 40 MB". Building figures from it keeps every expected value a whole
// number.
constexpr uint64_t kDisplayMB = 1044032;

// Builds a report with one cgroup, app.slice, that goes from 100 units to 100 units minus
// freedBytes. The memory figures rise by 40 units whatever freedBytes is, so only freedBytes
// decides the title. For example, reclaimed(40 * kDisplayMB) ends app.slice at 60, which the
// details test expects as "100 MB → 60 MB".
ReclaimReport reclaimed(uint64_t freedBytes)
{
    ReclaimReport report;
    report.userCgroup = QStringLiteral("user.slice/user-1000.slice/user@1000.service");
    report.before = {true, 3000 * kDisplayMB, 300 * kDisplayMB, 0, 0};
    report.after = {true, 3040 * kDisplayMB, 340 * kDisplayMB, 0, 0};
    CgroupReclaim app;
    app.path = QStringLiteral("app.slice");
    app.currentBefore = 100 * kDisplayMB;
    app.currentAfter = 100 * kDisplayMB - freedBytes;
    // Exhausted is the end the details test expects to read as "(nothing more to take)" after the
    // app.slice figures.
    app.end = CgroupReclaim::End::Exhausted;
    report.cgroups = {app};
    return report;
}

// Starts from a report that freed nothing, so the memory figures remain. It then sets the reason
// and empties the cgroup list, because a stage that could not run has no per-cgroup figures.
ReclaimReport unavailable(ReclaimUnavailable why)
{
    ReclaimReport report = reclaimed(0);
    report.unavailable = why;
    report.cgroups.clear();
    return report;
}

// Refuses every allocation from the nth on, so a pass is short.
class RefusingAllocator : public platform::Allocator {
public:
    explicit RefusingAllocator(int refuseFrom)
        : refuseFrom_(refuseFrom)
    {
    }
    // count_ is incremented before the comparison. With refuseFrom 8, calls 1 to 7 return handles
    // 1 to 7, and every call from the 8th on returns 0. An allowed handle is therefore never zero.
    uintptr_t allocate(Kind, size_t) override { return ++count_ >= refuseFrom_ ? 0 : static_cast<uintptr_t>(count_); }
    // Handles are only counter values with nothing behind them, so there is nothing to free.
    void release(uintptr_t) override {}

private:
    int refuseFrom_;
    int count_ = 0;
};

// Installs itself as the process-wide desktop notifier while it lives and puts the previous one
// back when destroyed, so a test must keep it alive through every run it checks. show records
// "title | body". When built with serverAnswers false, show calls the noServer callback, which is
// how a test plays a session with no notification server.
class RecordingNotifier : public platform::DesktopNotifier {
public:
    explicit RecordingNotifier(bool serverAnswers)
        : answers_(serverAnswers)
    {
        // The notifier that setDesktopNotifier displaces is kept here so the destructor can
        // restore it.
        previous_ = platform::setDesktopNotifier(this);
    }
    ~RecordingNotifier() override { platform::setDesktopNotifier(previous_); }
    void show(const QString& title, const QString& body, std::function<void()> noServer) override
    {
        shown << title + QStringLiteral(" | ") + body;
        if (!answers_ && noServer)
            noServer();
    }
    QStringList shown;

private:
    bool answers_;
    platform::DesktopNotifier* previous_;
};

} // namespace

// Each case checks the title and the exit code together. Freed bytes round to whole megabytes:
// kDisplayMB * 2 / 3 rounds to 1 and succeeds with status 0, while kDisplayMB / 3 rounds to 0,
// reads as nothing freed and gives status 1, the same as a stage that could not run.
TEST(ReclaimReportText, OnlyAWholeMegabyteFreedCountsAndTheTitleSaysWhatHappened)
{
    const struct {
        ReclaimReport report;
        const char* title;
        int exitCode;
    } cases[] = {
        {reclaimed(40 * kDisplayMB), "Freed 40 MB", 0},
        {reclaimed(kDisplayMB * 2 / 3), "Freed 1 MB", 0},
        // Less than a whole megabyte is nothing, never a success.
        {reclaimed(kDisplayMB / 3), "Nothing could be freed", 1},
        {unavailable(ReclaimUnavailable::MemoryNotOnV2), "Nothing could be freed", 1},
    };
    // The expected titles are the English texts, so English must be selected before any title is
    // built.
    Language::use(Language::kEnglishKey);
    for (const auto& c : cases) {
        EXPECT_EQ(ReclaimReportText::title(c.report), QString::fromUtf8(c.title));
        EXPECT_EQ(OptimiseCommand::exitCode(c.report), c.exitCode) << c.title;
    }
}

// What the user reads by default names no kernel interface: no cgroup, no file, no
// swappiness, whatever kept the stage from freeing memory.
TEST(ReclaimReportText, TheSummarySpeaksPlainWordsWhateverHappened)
{
    // The reports cover a success, a run that freed nothing, and each unavailable reason listed
    // below. Each one is checked in both languages.
    std::vector<ReclaimReport> reports{reclaimed(40 * kDisplayMB), reclaimed(0)};
    for (ReclaimUnavailable why : {ReclaimUnavailable::NoCgroupInfo, ReclaimUnavailable::MemoryNotOnV2,
                                   ReclaimUnavailable::NoUserCgroup, ReclaimUnavailable::NoOwnedCgroup,
                                   ReclaimUnavailable::MemoryNotDelegated, ReclaimUnavailable::NoMemoryReclaim})
        reports.push_back(unavailable(why));
    for (const ReclaimReport& report : reports) {
        for (const QString& language : {Language::kEnglishKey, Language::kSpanishKey}) {
            Language::use(language);
            const QString text = ReclaimReportText::title(report) + u'\n' + ReclaimReportText::summary(report);
            // The match ignores case. Listing "/" bans any path, "user@" bans the user service
            // name, and "núcleo" catches the Spanish word for the kernel.
            for (const char* jargon : {"cgroup", "/", "swappiness", "memory.", "kernel", "núcleo", "user@"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(jargon), Qt::CaseInsensitive)) << text.toStdString();
        }
    }
}

// The expected lines fix the layout: a label padded to a column, then the before and after figures
// right-aligned in MB, with an arrow between them. A cgroup line ends with how its reclaim ended.
TEST(ReclaimReportText, DetailsGiveEveryFigureInMegabytes)
{
    Language::use(Language::kEnglishKey);
    const QString text = ReclaimReportText::details(reclaimed(40 * kDisplayMB));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Freed 40 MB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MemAvailable      3000 MB →    3040 MB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MemFree            300 MB →     340 MB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Swap used            0 MB →       0 MB"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("app.slice          100 MB →      60 MB (nothing more to take)")))
        << text.toStdString();
    // Where it could not run there are no cgroups to list, only the memory figures.
    const QString none = ReclaimReportText::details(unavailable(ReclaimUnavailable::MemoryNotOnV2));
    // The unavailable report has no cgroups, so no cgroup figure appears, but the MemFree line is
    // still printed.
    EXPECT_FALSE(none.contains(QStringLiteral("memory.current")));
    EXPECT_TRUE(none.contains(QStringLiteral("MemFree")));
}

// run takes the memory pass, the reclaim stage, the verbose flag and an output stream. The order
// list proves the pass runs before the stage. With verbose on, the printed text must equal details
// exactly, so run adds nothing around it.
TEST(OptimiseCommand, RunsThePassThenTheStageAndPrintsTheReport)
{
    Language::use(Language::kEnglishKey);
    QStringList order;
    QString printed;
    QTextStream out(&printed);
    const int status = OptimiseCommand::run([&] { order << QStringLiteral("pass"); },
                                            [&] {
                                                order << QStringLiteral("stage");
                                                return reclaimed(40 * kDisplayMB);
                                            },
                                            true, out);
    EXPECT_EQ(order, (QStringList{"pass", "stage"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, ReclaimReportText::details(reclaimed(40 * kDisplayMB)));

    // Without --verbose, the plain summary alone.
    QString plain;
    QTextStream plainOut(&plain);
    // Without verbose, the output is the plain summary plus one newline, and nothing else. The
    // status of this run is not checked.
    OptimiseCommand::run([] {}, [] { return unavailable(ReclaimUnavailable::MemoryNotOnV2); }, false, plainOut);
    EXPECT_EQ(plain, ReclaimReportText::summary(unavailable(ReclaimUnavailable::MemoryNotOnV2)) + u'\n');
}

// The real program on this machine's kernel: a measured reclaim where the kernel lets
// this user reclaim, else the plain reason and status 1. No display is needed.
TEST(OptimiseCommand, OnThisKernelThePlainProgramReportsWhatItAllows)
{
    // Runs the built binary. Both display variables are removed and QT_QPA_PLATFORM names a
    // platform that does not exist, so the run can pass only if --optimise never needs a display.
    QProcess kestro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    kestro.setProcessEnvironment(env);
    kestro.start(QStringLiteral(KESTRO_BINARY_DIR "/src/kestro"),
                 {QStringLiteral("--optimise"), QStringLiteral("--verbose")});
    ASSERT_TRUE(kestro.waitForFinished(30000));
    const QString out = QString::fromUtf8(kestro.readAllStandardOutput());
    // Which branch is expected is decided by asking a Reclaimer in this test process for its plan.
    // A permitted plan whose run still exits non-zero falls to the else branch, which then
    // requires status 1 and the "nothing freed" prefix in either language.
    const bool canReclaim = platform::Reclaimer().plan().unavailable == ReclaimUnavailable::None;
    if (canReclaim && kestro.exitCode() == 0) {
        EXPECT_TRUE(out.startsWith(QStringLiteral("Freed ")) || out.startsWith(QStringLiteral("Liberados ")))
            << out.toStdString();
    } else {
        EXPECT_EQ(kestro.exitCode(), 1) << out.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("Nothing could be freed: "))
                    || out.startsWith(QStringLiteral("No se pudo liberar nada: ")))
            << out.toStdString();
    }
    // Both branches print details because of --verbose, so the memory figures appear either way.
    EXPECT_TRUE(out.contains(QStringLiteral("MemAvailable"))) << out.toStdString();

    // An extra argument after --optimise must give status 2, a usage error kept apart from 0
    // (freed) and 1 (nothing freed).
    QProcess usage;
    usage.start(QStringLiteral(KESTRO_BINARY_DIR "/src/kestro"),
                {QStringLiteral("--optimise"), QStringLiteral("extra")});
    ASSERT_TRUE(usage.waitForFinished(30000));
    EXPECT_EQ(usage.exitCode(), 2);
}

// Clears the shared tray record and stops Timerpbar so that only the stage acts. It gives the fake
// user cgroup app.slice 100 MB and replaces the stage's work with a Reclaimer on the fake tree
// whose clock reads kernel.now, so a test can control time and watch every write.
class ReclaimStageWindowTest : public ::testing::Test {
protected:
    ReclaimStageWindowTest()
    {
        modSystray::TrayIconData = {};
        window.Timerpbar->stop();
        system.userCgroup(QStringLiteral("app.slice"), 100 * MB);
        window.reclaimStage->setWork([this] {
            return platform::Reclaimer(system.root(), support::kUser, kernel, [this] { return kernel.now; }).run();
        });
    }

    // Lets events run until the stage has reported (or 10 s have passed).
    void waitForStage()
    {
        // processEvents with a 20 ms limit lets the stage's result be delivered to this thread.
        // The ASSERT fails the test instead of letting it hang once the 10 seconds have passed.
        const QDeadlineTimer deadline(10000);
        while (window.reclaimStage->isRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window.reclaimStage->isRunning());
    }

    support::FakeSystem system;
    // kernel is built from system, so system must stay declared first. window is built last, from
    // the fakes declared above it.
    support::FakeKernel kernel{system};
    RecordingTrayHost tray;
    FakeMemory memory;
    RecordingWebOpener web;
    RefusingAllocator allocator{8};
    frmindex window{memory, web, allocator};
};

TEST_F(ReclaimStageWindowTest, AClickReclaimsOffTheWindowThreadAndNotifiesTheFigures)
{
    RecordingNotifier notifier(true);
    window.english();
    std::atomic<QThread*> writingThread = nullptr;
    kernel.onWrite = [&] { writingThread = QThread::currentThread(); };

    window.cmd_optimizar->keyDown(ctlButton::kEnterKey);
    waitForStage();

    ASSERT_NE(writingThread.load(), nullptr);
    EXPECT_NE(writingThread.load(), QThread::currentThread());
    EXPECT_EQ(system.current(support::kUserService + QStringLiteral("/app.slice")), 0u);
    ASSERT_EQ(notifier.shown.size(), 1);
    // The body gives the figures and does not say "Freed" again.
    EXPECT_TRUE(notifier.shown[0].startsWith(QStringLiteral("Freed 100 MB | Free memory ")))
        << notifier.shown[0].toStdString();
}

TEST_F(ReclaimStageWindowTest, ARequestWhileTheStageRunsJoinsIt)
{
    RecordingNotifier notifier(true);
    // The flag is atomic because the busy-wait in onWrite reads it on the stage's thread while
    // this thread sets it.
    std::atomic<bool> release = false;
    // Holding the first write until release keeps the stage running, so the second opmitiza call
    // arrives while it is busy.
    kernel.onWrite = [&] {
        while (!release)
            QThread::msleep(1);
    };
    int finished = 0;
    QObject::connect(window.reclaimStage, &ReclaimStage::finished, [&] { ++finished; });
    window.opmitiza();
    ASSERT_TRUE(window.reclaimStage->isRunning());
    window.opmitiza(); // the second pass runs; its stage joins the first
    release = true;
    waitForStage();
    QCoreApplication::processEvents();
    // One finished signal and one notification show that the second request started no stage of
    // its own.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(kernel.writes.size(), 2u); // one run: 64 MB, then the 36 MB left
    EXPECT_EQ(notifier.shown.size(), 1);
}

// The window is minimised and the notifier has no server, so the message must reach the tray icon
// as a change to its data. Removing /proc/self/cgroup from the fake root keeps the stage from
// running. The window is not switched to English, and the expected tray texts are the Spanish
// ones.
TEST_F(ReclaimStageWindowTest, WithoutANotificationServerTheTrayIconSaysIt)
{
    RecordingNotifier noServer(false);
    window.setWindowState(Qt::WindowMinimized); // behind the icon
    QFile::remove(system.root() + QStringLiteral("/proc/self/cgroup"));
    window.opmitiza();
    waitForStage();
    ASSERT_FALSE(tray.requests.isEmpty());
    const platform::NotifyIconData& last = tray.requests.last().data;
    EXPECT_EQ(tray.requests.last().action, modSystray::NIM_MODIFY);
    EXPECT_EQ(last.szInfoTitle, QStringLiteral("No se pudo liberar nada"));
    EXPECT_TRUE(last.szInfo.startsWith(QStringLiteral("Este sistema no deja que un programa pida que se le devuelva "
                                                      "memoria; aquí Kestro solo puede mostrar la memoria (libre ")))
        << last.szInfo.toStdString();
    // Shown once: the record does not carry the message into later changes.
    EXPECT_TRUE(modSystray::TrayIconData.szInfo.isEmpty());
}

// Runs the program starts by itself say nothing when nothing was freed, and say once
// per session that this system cannot free memory; the user's own runs always answer.
TEST_F(ReclaimStageWindowTest, AutomaticRunsTellALastingReasonOnceAndManualRunsAlwaysAnswer)
{
    // With the stage unable to run, three automatic runs give one notification in total. The
    // manual click afterwards still adds a second one.
    RecordingNotifier notifier(true);
    window.english();
    QFile::remove(system.root() + QStringLiteral("/proc/self/cgroup")); // the stage cannot run here
    for (int run = 0; run < 3; ++run) {
        window.optimiseAutomatically();
        waitForStage();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(notifier.shown.size(), 1);
    // The title says it once; the body says why.
    EXPECT_TRUE(notifier.shown[0].startsWith(QStringLiteral("Nothing could be freed | This system does not let a "
                                                            "program ask for memory back")))
        << notifier.shown[0].toStdString();

    window.cmd_optimizar->keyDown(ctlButton::kEnterKey);
    waitForStage();
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.shown.size(), 2);
}
