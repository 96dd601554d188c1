#include <app/SingleInstance.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <future>

namespace {

// A session bus of the test's own: dbus-daemon with a configuration that lets
// anyone own any name and starts no services.
class PrivateBus {
public:
    PrivateBus()
    {
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .arg(folder_.path())
                         .toUtf8());
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                      QStringLiteral("--config-file=") + config.fileName()});
        if (daemon_.waitForStarted(10000))
            while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
            }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QString address() const { return address_; }

    // A connection of its own, as another process would have.
    QDBusConnection connect() const { return QDBusConnection::connectToBus(address_, QUuid::createUuid().toString()); }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

// Runs a start in a thread of its own, as a second process would, while this
// thread's event loop lets the first instance answer.
SingleInstance::Start startElsewhere(const std::function<SingleInstance::Start()>& start)
{
    auto result = std::async(std::launch::async, start);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

SingleInstance::Start startOnBus(const PrivateBus& bus, SingleInstance::Request request)
{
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
    QDBusPendingCall pending = client.asyncCall(call);
    while (!pending.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents(); // the queued request
    return pending.reply();
}

bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QDBusConnection noBus()
{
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
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First) << first.notice().toStdString();

    EXPECT_EQ(startOnBus(bus, SingleInstance::Request::Show), SingleInstance::Start::HandedOver);
    EXPECT_TRUE(waitFor([&] { return activations == 1; }));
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

    answer = callApplication(launcher, QStringLiteral("ActivateAction"),
                             {QStringLiteral("format-disk"), QVariantList(), noPlatformData});
    EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_TRUE(answer.errorMessage().contains(QLatin1String("format-disk")));
    // A call with the wrong signature reaches nothing.
    answer = callApplication(launcher, QStringLiteral("Activate"), {QStringLiteral("not a map")});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(optimisations, 1);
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
    QTemporaryDir runtime;
    SingleInstance first(noBus(), runtime.path());
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First) << first.notice().toStdString();
    const QString lock = runtime.filePath(SingleInstance::kLockFileName);
    ASSERT_TRUE(QFileInfo::exists(lock));
    // A Kestro that has run for an hour still holds its lock.
    const utimbuf anHourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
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
    lock.write(QByteArray::number(ended) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();

    SingleInstance next(noBus(), runtime.path());
    EXPECT_EQ(next.start(SingleInstance::Request::Show), SingleInstance::Start::First) << next.notice().toStdString();
    EXPECT_TRUE(next.notice().isEmpty());
}

TEST(SingleInstanceWithoutABus, WhereNoLockCanBeMadeKestroRunsUnguardedAndSaysWhy)
{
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
    const QString fallback = tmp + QStringLiteral("/kestro-%1").arg(::getuid());
    auto chmodTo = [](const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); };

    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString expected;
    };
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
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        c.arrange();
        QString problem;
        EXPECT_EQ(SingleInstance::lockFolderForUser(&problem), c.expected) << c.what;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(problem.contains(fallback)) << c.what << ": " << problem.toStdString();
        }
        if (c.expected == fallback) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
        }
    }
    for (const auto& [name, saved] : {std::pair{"XDG_RUNTIME_DIR", savedRuntime}, std::pair{"TMPDIR", savedTemp}}) {
        if (saved.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}
