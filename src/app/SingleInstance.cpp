#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kNothingRequest = QByteArrayLiteral("hello\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr int kWaitMilliseconds = 2000;
const QString kSocketName = QStringLiteral("org.kestro.Kestro.socket");

// A folder only this user may enter: owned by the user, with no access for others.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}
} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath)
{
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

QString SingleInstance::socketPathForUser()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + u'/' + kSocketName;
    // No runtime folder (a session without a login manager): a folder of our own
    // in the temporary folder, which nobody else may have made for us.
    const QString folder = QDir::tempPath() + QStringLiteral("/kestro-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!isPrivateFolder(folder))
        return QString();
    return folder + u'/' + kSocketName;
}

SingleInstance::Start SingleInstance::start(Request request)
{
    if (socketPath_.isEmpty())
        return Start::Unguarded;
    // Two starts at the same moment take turns: each looks for a running Kestro
    // and, finding none, sets up the socket while the other waits.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kWaitMilliseconds))
        return Start::Unguarded;
    if (handOver(request))
        return Start::HandedOver;
    QLocalServer::removeServer(socketPath_); // nobody answered: a stale socket, or none
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(socketPath_) ? Start::First : Start::Unguarded;
}

bool SingleInstance::handOver(Request request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kWaitMilliseconds))
        return false;
    socket.write(request == Request::Show ? kShowRequest : kNothingRequest);
    if (!socket.waitForBytesWritten(kWaitMilliseconds))
        return false;
    // A Kestro that accepted the connection is there, even if it is too busy to
    // answer in time: this start ends either way.
    socket.waitForReadyRead(kWaitMilliseconds);
    return true;
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine(64);
            socket->write(kAnswer);
            socket->disconnectFromServer();
            if (line == kShowRequest)
                emit showRequested();
        });
    }
}
