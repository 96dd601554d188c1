/*
 * Tests SingleInstance, which keeps one running Kestro per user. With a session bus it owns the
 * service name and hands later starts to the first instance through org.freedesktop.Application.
 * Without a bus it uses a lock file in a folder private to the user. start reports First,
 * HandedOver, AlreadyRunning or Unguarded in the cases below, and notice holds a one-line reason
 * for the user. The bus tests run a PrivateBus daemon and make the second start on another thread
 * while this thread's event loop lets the first answer. The lock tests give SingleInstance an
 * unreachable bus and a temporary runtime folder.
 */
#include <core/language/Language.h>
#include <app/SingleInstance.h>
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <future>

namespace {

using support::PrivateBus;

// Runs a start in a thread of its own, as a second process would, while this
// thread's event loop lets the first instance answer.
SingleInstance::Start startElsewhere(const std::function<SingleInstance::Start()>& start)
{
    // std::launch::async always runs start on a new thread. This thread keeps handling events
    // every 5 ms because the first instance lives here, and without that it could never answer the
    // second's call, leaving both waiting.
    auto result = std::async(std::launch::async, start);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

SingleInstance::Start startOnBus(const PrivateBus& bus, SingleInstance::Request request)
{
    // bus is captured by reference, which holds because startElsewhere waits for the result before
    // returning. The second instance is built, used and destroyed on the worker thread.
    return startElsewhere([&bus, request] {
        SingleInstance second(bus.connect());
        return second.start(request);
    });
}

// Calls org.freedesktop.Application on the running Kestro as a launcher does.
QDBusMessage callApplication(QDBusConnection client, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(SingleInstance::kServiceName, SingleInstance::kObjectPath,
                                                       QStringLiteral("org.freedesktop.Application"), method);
    call.setArguments(arguments);
    // The call is made asynchronously with events pumped for the same reason: a blocking call
    // would stop the first instance, on this thread, from replying.
    QDBusPendingCall pending = client.asyncCall(call);
    while (!pending.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // After the reply, one more pass delivers the request that the handler queued, so counters are
    // up to date when the caller checks them.
    QCoreApplication::processEvents(); // the queued request
    return pending.reply();
}

// Waits up to ten seconds for done, handling events meanwhile (processEvents
// returns at once when none are waiting, so it alone would not wait at all).
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // done is asked once more after the loop, so a condition met at the very end of the ten
    // seconds still counts.
    return done();
}

QDBusConnection noBus()
{
    // The socket path cannot exist, so every bus step fails and SingleInstance must rely on its
    // lock file.
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
}
} // namespace

TEST(SingleInstanceOnTheBus, ASecondStartShowsTheFirstOrLeavesItAsItIsAndEnds)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    SingleInstance first(bus.connect());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { ++activations; });
    // The notice is printed on failure because it carries the reason a start was not First.
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First) << first.notice().toStdString();

    EXPECT_EQ(startOnBus(bus, SingleInstance::Request::Show), SingleInstance::Start::HandedOver);
    EXPECT_TRUE(waitFor([&] { return activations == 1; }));
    // A start with Request::Nothing is still handed over and ends, but it must not count as an
    // activation.
    EXPECT_EQ(startOnBus(bus, SingleInstance::Request::Nothing), SingleInstance::Start::HandedOver);
    EXPECT_EQ(startOnBus(bus, SingleInstance::Request::Show), SingleInstance::Start::HandedOver);
    // Requests arrive in order: had the hidden start asked too, this would be 3.
    EXPECT_TRUE(waitFor([&] { return activations >= 2; }));
    EXPECT_EQ(activations, 2) << "a start asked to stay hidden brought the window back";
}

TEST(SingleInstanceOnTheBus, AnswersTheApplicationInterfaceAsALauncherCallsIt)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    SingleInstance first(bus.connect());
    int activations = 0, optimisations = 0;
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { ++activations; });
    first.setAction(QStringLiteral("optimise"), [&] { ++optimisations; });
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First);
    const QDBusConnection launcher = bus.connect();
    const QVariantMap noPlatformData;

    // Activate and Open each count as one activation, and the URI given to Open is not acted on,
    // so after both calls the count is 2.
    QDBusMessage answer = callApplication(launcher, QStringLiteral("Activate"), {noPlatformData});
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    answer = callApplication(launcher, QStringLiteral("Open"),
                             {QStringList{QStringLiteral("file:///tmp/x")}, noPlatformData});
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    EXPECT_TRUE(waitFor([&] { return activations == 2; }));

    answer = callApplication(launcher, QStringLiteral("ActivateAction"),
                             {QStringLiteral("optimise"), QVariantList(), noPlatformData});
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    EXPECT_TRUE(waitFor([&] { return optimisations == 1; }));

    // An unknown action is refused with InvalidArgs, and the message lists the actions that exist,
    // here "optimise".
    answer = callApplication(launcher, QStringLiteral("ActivateAction"),
                             {QStringLiteral("format-disk"), QVariantList(), noPlatformData});
    EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_TRUE(answer.errorMessage().contains(QLatin1String("optimise"))) << answer.errorMessage().toStdString();
    // A call with the wrong signature reaches nothing.
    answer = callApplication(launcher, QStringLiteral("Activate"), {QStringLiteral("not a map")});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(optimisations, 1);
}

// A caller's action name is refused unread past a few dozen characters and never
// repeated in the answer; the URIs, parameters and platform data Kestro does not use
// are not unpacked, however large, and the call is answered as any other.
TEST(SingleInstanceOnTheBus, WhatACallerSendsIsBoundedAndNeverEchoed)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    SingleInstance first(bus.connect());
    int activations = 0, optimisations = 0;
    QObject::connect(&first, &SingleInstance::activateRequested, [&] { ++activations; });
    first.setAction(QStringLiteral("optimise"), [&] { ++optimisations; });
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First);
    const QDBusConnection caller = bus.connect();

    const QString longName = QStringLiteral("optimise") + QString(1 << 20, u'x');
    const QString justTooLong = QString(SingleInstance::kMostActionNameLength + 1, u'o');
    // The three names are a megabyte long, one character past kMostActionNameLength, and one
    // carrying an escape sequence. Each is refused with a message under 200 characters that
    // contains neither a run of o's nor the escape character.
    for (const QString& name : {longName, justTooLong, QStringLiteral("optimise\x1b[2J")}) {
        const QDBusMessage answer =
            callApplication(caller, QStringLiteral("ActivateAction"), {name, QVariantList(), QVariantMap()});
        EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << name.size();
        EXPECT_LT(answer.errorMessage().size(), 200) << "the name was echoed";
        EXPECT_FALSE(answer.errorMessage().contains(QLatin1String("oooo")));
        EXPECT_FALSE(answer.errorMessage().contains(QLatin1Char('\x1b')));
    }

    // The payloads are 20000 platform-data entries, a 1 MiB parameter and 20000 URIs. Each call
    // must still get a normal reply.
    QVariantMap largePlatformData;
    for (int i = 0; i < 20000; ++i)
        largePlatformData.insert(QString::number(i), QVariant::fromValue(QDBusVariant(QString(64, u'p'))));
    const QVariantList largeParameter{QVariant::fromValue(QDBusVariant(QString(1 << 20, u'q')))};
    const QStringList manyUris(20000, QStringLiteral("file:///home/someone/a-file-of-some-length"));
    struct Call {
        const char* method;
        QVariantList arguments;
    };
    const Call calls[] = {
        {"Activate", {largePlatformData}},
        {"Open", {manyUris, largePlatformData}},
        {"ActivateAction", {QStringLiteral("optimise"), largeParameter, largePlatformData}},
    };
    for (const Call& call : calls) {
        const QDBusMessage answer = callApplication(caller, QString::fromLatin1(call.method), call.arguments);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)
            << call.method << ": " << answer.errorMessage().toStdString();
    }
    // Activate and Open give 2 activations and ActivateAction gives 1 optimisation, so each large
    // call was handled exactly once.
    EXPECT_TRUE(waitFor([&] { return activations == 2 && optimisations == 1; }))
        << activations << " activations, " << optimisations << " optimisations";
}

namespace {
// A program that took Kestro's name on the bus without being Kestro: it answers
// Activate with an error, or never.
class NameSquatter : public QDBusVirtualObject {
public:
    // Answer selects the behaviour: Error replies with a foreign error whose text starts with a
    // terminal escape, and Never sends no reply at all.
    enum class Answer { Error, Never };
    explicit NameSquatter(Answer answer)
        : answer_(answer)
    {
    }
    QString introspect(const QString&) const override { return {}; }
    // Returning true claims every message, so the bus sends no error of its own on the squatter's
    // behalf.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (answer_ == Answer::Error)
            connection.send(message.createErrorReply(QStringLiteral("org.example.Squatter.NoSuchThing"),
                                                     QStringLiteral("\x1b[31mnot here")));
        return true;
    }

private:
    Answer answer_;
};
} // namespace

// A program of this user that owns org.kestro.Kestro but does not answer Activate
// as Kestro does holds no start back: Kestro says so and runs, unguarded.
TEST(SingleInstanceOnTheBus, AnOwnerThatDoesNotAnswerAsKestroDoesLetsKestroStart)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    // Each answer gets a fresh bus. The start must be Unguarded, say "did not answer Activate",
    // and contain neither the escape character nor a newline, so the owner's own text never
    // reaches the notice.
    for (const auto answer : {NameSquatter::Answer::Error, NameSquatter::Answer::Never}) {
        PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        QDBusConnection squatterBus = bus.connect();
        NameSquatter squatter(answer);
        ASSERT_TRUE(squatterBus.registerVirtualObject(SingleInstance::kObjectPath, &squatter));
        ASSERT_TRUE(squatterBus.registerService(SingleInstance::kServiceName));

        QString notice;
        const SingleInstance::Start start = startElsewhere([&bus, &notice] {
            SingleInstance second(bus.connect());
            const SingleInstance::Start result = second.start(SingleInstance::Request::Show);
            notice = second.notice();
            return result;
        });
        EXPECT_EQ(start, SingleInstance::Start::Unguarded) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QLatin1String("did not answer Activate"))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(QLatin1Char('\x1b'))) << "the owner's text reached the notice";
        EXPECT_FALSE(notice.contains(QLatin1Char('\n')));
        // The object is unregistered so the connection stops pointing at squatter, which is
        // destroyed at the end of the iteration.
        squatterBus.unregisterObject(SingleInstance::kObjectPath);
    }
}

// A program other than Kestro that owns the name is not asked anything: a plain
// start and a hidden one both run at once and say why.
TEST(SingleInstanceOnTheBus, AnOwnerThatIsNotKestroLetsKestroStart)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QProcess blackHole; // owns the name and answers nothing (the dbus-tests package)
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    blackHole.setProcessEnvironment(environment);
    blackHole.start(QStringLiteral("dbus-test-tool"), {QStringLiteral("black-hole"), QStringLiteral("--session"),
                                                       QStringLiteral("--name=") + SingleInstance::kServiceName});
    ASSERT_TRUE(blackHole.waitForStarted(10000)) << "dbus-test-tool did not start";
    const QDBusConnection watcher = bus.connect();
    // waitForStarted returns before the tool has claimed the name, so the test waits until the bus
    // reports the name as owned.
    ASSERT_TRUE(waitFor([&] { return watcher.interface()->isServiceRegistered(SingleInstance::kServiceName).value(); }))
        << "dbus-test-tool did not take the name";

    for (const auto request : {SingleInstance::Request::Show, SingleInstance::Request::Nothing}) {
        SingleInstance second(bus.connect());
        EXPECT_EQ(second.start(request), SingleInstance::Start::Unguarded) << second.notice().toStdString();
        // The notice names the process that owns the name, which shows the owner was identified
        // before anything was asked of it.
        EXPECT_TRUE(
            second.notice().contains(QStringLiteral("process %1, which is not Kestro").arg(blackHole.processId())))
            << second.notice().toStdString();
    }
    blackHole.kill();
    blackHole.waitForFinished();
}

TEST(SingleInstanceOnTheBus, TheNameIsFreeOnceTheFirstHasEnded)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    {
        SingleInstance first(bus.connect());
        ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First);
    }
    SingleInstance next(bus.connect());
    EXPECT_EQ(next.start(SingleInstance::Request::Show), SingleInstance::Start::First) << next.notice().toStdString();
}

TEST(SingleInstanceWithoutABus, ALockKeepsOneInstanceHoweverLongItRuns)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    QTemporaryDir runtime;
    SingleInstance first(noBus(), runtime.path());
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First) << first.notice().toStdString();
    const QString lock = runtime.filePath(SingleInstance::kLockFileName);
    ASSERT_TRUE(QFileInfo::exists(lock));
    // A Kestro that has run for an hour still holds its lock.
    const utimbuf anHourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    // Setting the lock's times an hour back shows that a lock is not judged by its age. Both Show
    // and Nothing get AlreadyRunning, and the file is left in place.
    ASSERT_EQ(::utime(QFile::encodeName(lock).constData(), &anHourAgo), 0);

    for (const auto request : {SingleInstance::Request::Show, SingleInstance::Request::Nothing}) {
        SingleInstance second(noBus(), runtime.path());
        EXPECT_EQ(second.start(request), SingleInstance::Start::AlreadyRunning);
        EXPECT_TRUE(second.notice().contains(QLatin1String("already running"))) << second.notice().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(lock)) << "a second start took away the first one's lock";
}

TEST(SingleInstanceWithoutABus, ALockLeftByAKilledKestroIsTakenOver)
{
    QTemporaryDir runtime;
    // The lock of a process that has ended: its number names no running process.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    QFile lock(runtime.filePath(SingleInstance::kLockFileName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock holds the number, the application name and the host name, one per line, as
    // QLockFile lays them out. A start takes it over as First with no notice.
    lock.write(QByteArray::number(ended) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    SingleInstance next(noBus(), runtime.path());
    EXPECT_EQ(next.start(SingleInstance::Request::Show), SingleInstance::Start::First) << next.notice().toStdString();
    EXPECT_TRUE(next.notice().isEmpty());
}

namespace {
// The first line of a lock file, as QLockFile writes it: the owner's number.
qint64 lockOwnerIn(const QString& lock)
{
    QFile file(lock);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Returns 0 when the file cannot be opened, and 0 never equals a real process number. At most
    // 32 bytes of the first line are read.
    return file.readLine(32).trimmed().toLongLong();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT here only returns from this helper. The test that called it carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}
} // namespace

// Whatever stands where the lock belongs, a start neither waits on it nor gives up
// for good: what no running Kestro holds is taken over (the new lock names this
// process, and holds against a further start), and what cannot be taken over lets
// Kestro run unguarded, saying why in one line.
TEST(SingleInstanceWithoutABus, ADamagedLockIsTakenOverOrKestroRunsUnguarded)
{
    QTemporaryDir elsewhere;
    const QString someoneElsesFile = elsewhere.filePath(QStringLiteral("notes.txt"));
    writeFile(someoneElsesFile, "keep me\n");
    // sleeper gives a live process of this user whose number a fake lock names. holder is started
    // only by the flock case, and both are killed at the end.
    QProcess sleeper; // a live process of this user that is not Kestro
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted());
    QProcess holder; // one that holds the lock file locked, as flock(1) does
    const auto mkfifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const QByteArray host = QSysInfo::machineHostName().toUtf8();

    struct Case {
        const char* what;
        std::function<void(const QString& lock)> arrange;
        SingleInstance::Start expected;
    };
    const Case cases[] = {
        {"an empty file", [](const QString& lock) { writeFile(lock, {}); }, SingleInstance::Start::First},
        {"garbage", [](const QString& lock) { writeFile(lock, "\x01\xff\nnot a lock\n"); },
         SingleInstance::Start::First},
        {"a number with no line end", [](const QString& lock) { writeFile(lock, "1"); }, SingleInstance::Start::First},
        {"a megabyte of digits", [](const QString& lock) { writeFile(lock, QByteArray(1 << 20, '7') + '\n'); },
         SingleInstance::Start::First},
        {"an empty folder", [](const QString& lock) { QDir().mkdir(lock); }, SingleInstance::Start::First},
        {"a symbolic link to another file", [&](const QString& lock) { QFile::link(someoneElsesFile, lock); },
         SingleInstance::Start::First},
        {"a dangling symbolic link",
         [&](const QString& lock) { QFile::link(elsewhere.filePath(QStringLiteral("gone")), lock); },
         SingleInstance::Start::First},
        {"a named pipe", mkfifo, SingleInstance::Start::First},
        {"the lock of a live process that is not Kestro",
         [&](const QString& lock) {
             writeFile(lock, QByteArray::number(sleeper.processId()) + "\nsleep\n" + host + '\n');
         },
         SingleInstance::Start::First},
        {"a lock naming this process, held by nobody",
         [&](const QString& lock) { writeFile(lock, QByteArray::number(::getpid()) + "\nkestro\n" + host + '\n'); },
         SingleInstance::Start::First},
        {"a folder that is not empty",
         [&](const QString& lock) {
             QDir().mkdir(lock);
             writeFile(lock + QStringLiteral("/inside"), "x");
         },
         SingleInstance::Start::Unguarded},
        {"a file another program holds locked",
         [&](const QString& lock) {
             holder.start(QStringLiteral("flock"), {lock, QStringLiteral("sleep"), QStringLiteral("600")});
             ASSERT_TRUE(holder.waitForStarted());
             // The wait looks in /proc/locks for an entry ending in ":<inode> " for the lock file,
             // because flock(1) having started does not yet mean the lock is held.
             ASSERT_TRUE(waitFor([&] {
                 QFile locks(QStringLiteral("/proc/locks"));
                 locks.open(QIODevice::ReadOnly);
                 struct stat info {};
                 return ::stat(QFile::encodeName(lock).constData(), &info) == 0
                        && locks.readAll().contains(":" + QByteArray::number(qulonglong(info.st_ino)) + ' ');
             })) << "flock(1) did not lock the file";
         },
         SingleInstance::Start::Unguarded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runtime;
        const QString lock = runtime.filePath(SingleInstance::kLockFileName);
        c.arrange(lock);
        SingleInstance next(noBus(), runtime.path());
        const SingleInstance::Start start = next.start(SingleInstance::Request::Show);
        EXPECT_EQ(start, c.expected) << next.notice().toStdString();
        // The notice must always be a single line, whatever the case.
        EXPECT_FALSE(next.notice().contains(u'\n'));
        if (c.expected == SingleInstance::Start::First) {
            EXPECT_TRUE(next.notice().isEmpty()) << next.notice().toStdString();
            // applicationPid is this test process, so the taken-over lock must name the caller of
            // start, and a further start must then get AlreadyRunning.
            EXPECT_EQ(lockOwnerIn(lock), QCoreApplication::applicationPid());
            SingleInstance further(noBus(), runtime.path());
            EXPECT_EQ(further.start(SingleInstance::Request::Nothing), SingleInstance::Start::AlreadyRunning);
        } else {
            // When the lock cannot be taken over, the notice must name the lock's path.
            EXPECT_TRUE(next.notice().contains(lock)) << next.notice().toStdString();
        }
    }
    // The symbolic link case must replace only the link and never delete the file it pointed to.
    EXPECT_EQ(QFile(someoneElsesFile).exists(), true) << "the link's target was removed";
    holder.kill();
    sleeper.kill();
    holder.waitForFinished();
    sleeper.waitForFinished();
}

TEST(SingleInstanceWithoutABus, WhereNoLockCanBeMadeKestroRunsUnguardedAndSaysWhy)
{
    // No lock file can be created in /proc/self, so the start is Unguarded and the notice names
    // the folder.
    SingleInstance nowhere(noBus(), QStringLiteral("/proc/self"));
    EXPECT_EQ(nowhere.start(SingleInstance::Request::Show), SingleInstance::Start::Unguarded);
    EXPECT_TRUE(nowhere.notice().contains(QLatin1String("/proc/self"))) << nowhere.notice().toStdString();
}

// The lock's folder: the runtime folder when it is private to the user, else a
// private folder of the user's own in the temporary folder, never one that another
// user could have made or redirected.
TEST(SingleInstanceWithoutABus, TheLockLivesOnlyInAFolderPrivateToTheUser)
{
    QTemporaryDir temp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QString runtime = temp.filePath(QStringLiteral("run"));
    const QString tmp = temp.filePath(QStringLiteral("tmp"));
    QDir().mkpath(runtime);
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toUtf8());
    // The fallback is kestro-<uid> inside TMPDIR. When chosen, it must exist with mode 0700.
    const QString fallback = tmp + QStringLiteral("/kestro-%1").arg(::getuid());
    auto chmodTo = [](const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); };

    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString expected;
    };
    // The cases share the runtime folder's mode and the fallback folder, so their order matters.
    // The link case sets 0700 again after the 0755 case, the case with 0777 relies on the fallback
    // made by earlier cases, and the last case removes it and puts a link in its place.
    const Case cases[] = {
        {"a private runtime folder", [&] { chmodTo(runtime, 0700); }, runtime},
        {"a runtime folder others may enter", [&] { chmodTo(runtime, 0755); }, fallback},
        {"no runtime folder", [&] { qunsetenv("XDG_RUNTIME_DIR"); }, fallback},
        {"a relative runtime folder", [&] { qputenv("XDG_RUNTIME_DIR", "run"); }, fallback},
        {"a runtime folder that is a link to a private one",
         [&] {
             chmodTo(runtime, 0700);
             QFile::link(runtime, temp.filePath(QStringLiteral("link")));
             qputenv("XDG_RUNTIME_DIR", temp.filePath(QStringLiteral("link")).toUtf8());
         },
         fallback},
        {"a fallback folder others may write",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             chmodTo(fallback, 0777);
         },
         QString()},
        {"a fallback folder that is a link",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             QDir(fallback).removeRecursively();
             QFile::link(runtime, fallback);
         },
         QString()},
    };
    for (const Case& c : cases) {
        // Each case first points XDG_RUNTIME_DIR back at runtime, so only its own arrange decides
        // the outcome.
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        c.arrange();
        QString problem;
        EXPECT_EQ(SingleInstance::lockFolderForUser(&problem), c.expected) << c.what;
        // When no folder can be used, the result is empty and problem must name the fallback path.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(problem.contains(fallback)) << c.what << ": " << problem.toStdString();
        }
        if (c.expected == fallback) {
            struct stat info {};
            // lstat, not stat, so a link at the fallback path would show as a link instead of as
            // its target.
            ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
        }
    }
    // Restores both variables as they were, unsetting any whose saved value is empty.
    for (const auto& [name, saved] : {std::pair{"XDG_RUNTIME_DIR", savedRuntime}, std::pair{"TMPDIR", savedTemp}}) {
        if (saved.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}
