#include <app/SingleInstance.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

namespace {
// Runs another start in a thread of its own, as a second process would, while
// this thread's event loop lets the first instance answer.
SingleInstance::Start startElsewhere(const QString& socketPath, SingleInstance::Request request)
{
    auto result = std::async(std::launch::async, [socketPath, request] {
        SingleInstance second(socketPath);
        return second.start(request);
    });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// What a killed Kestro leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}
} // namespace

TEST(SingleInstance, ASecondStartHandsItsRequestToTheFirstAndEnds)
{
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(QStringLiteral("kestro.socket"));
    SingleInstance first(socket);
    int showRequests = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { ++showRequests; });
    ASSERT_EQ(first.start(SingleInstance::Request::Show), SingleInstance::Start::First);

    EXPECT_EQ(startElsewhere(socket, SingleInstance::Request::Show), SingleInstance::Start::HandedOver);
    EXPECT_EQ(startElsewhere(socket, SingleInstance::Request::Nothing), SingleInstance::Start::HandedOver);
    for (int i = 0; i < 100 && showRequests == 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(showRequests, 1) << "only the plain start asks to be shown";
    EXPECT_FALSE(QFileInfo::exists(socket + QStringLiteral(".lock"))) << "the start-up lock was left behind";
}

TEST(SingleInstance, AStaleSocketFromAKilledKestroDoesNotStopTheNextStart)
{
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(QStringLiteral("kestro.socket"));
    leaveStaleSocket(socket);
    SingleInstance next(socket);
    ASSERT_EQ(next.start(SingleInstance::Request::Show), SingleInstance::Start::First);
    EXPECT_EQ(startElsewhere(socket, SingleInstance::Request::Nothing), SingleInstance::Start::HandedOver);
}

TEST(SingleInstance, WithoutAPlaceForTheSocketKestroRunsUnguarded)
{
    SingleInstance nowhere(QString{});
    EXPECT_EQ(nowhere.start(SingleInstance::Request::Show), SingleInstance::Start::Unguarded);
    SingleInstance unwritable(QStringLiteral("/proc/self/kestro.socket"));
    EXPECT_EQ(unwritable.start(SingleInstance::Request::Show), SingleInstance::Start::Unguarded);
}

// Each user's socket lies in that user's own runtime folder; without one, in a
// private folder of the user's under the temporary folder.
TEST(SingleInstance, TheSocketLiesInTheUsersRuntimeFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(QFileInfo(SingleInstance::socketPathForUser()).absolutePath(), runtime.path());
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = SingleInstance::socketPathForUser();
    EXPECT_TRUE(fallback.contains(QStringLiteral("/kestro-%1/").arg(::getuid()))) << fallback.toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(fallback).absolutePath()).permissions()
                  & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup | QFile::WriteGroup
                     | QFile::ExeGroup),
              QFile::Permissions{});
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", saved);
}
