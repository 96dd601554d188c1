#include "SingleInstance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kNothingRequest = QByteArrayLiteral("hello\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr int kWaitMilliseconds = 2000;
constexpr qsizetype kLongestRequest = 64;
const QString kSocketName = QStringLiteral("org.kestro.Kestro.socket");

// A folder only this user may enter: owned by the user, with no access for others.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The socket address of a path; false when the path does not fit in one.
bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits until fd is ready for events (POLLIN or POLLOUT), at most the given time.
bool waitFor(int fd, short events, int milliseconds)
{
    pollfd watched{fd, events, 0};
    int ready;
    do
        ready = ::poll(&watched, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// One start's connection to the running Kestro: its request line is read as it
// comes, then answered, and the connection closed. A line longer than any request
// or a peer that goes away ends it without a request.
class Connection : public QObject {
public:
    Connection(int fd, SingleInstance* instance, std::function<void()> onShow)
        : QObject(instance)
        , fd_(fd)
        , notifier_(fd, QSocketNotifier::Read, this)
        , onShow_(std::move(onShow))
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~Connection() override { ::close(fd_); }

private:
    void read()
    {
        char chunk[kLongestRequest];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            line_.append(chunk, qsizetype(got));
        const bool complete = line_.endsWith('\n');
        if (!complete && got > 0 && line_.size() < kLongestRequest)
            return; // more to come
        notifier_.setEnabled(false);
        if (complete) {
            ::send(fd_, kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (line_ == kShowRequest)
                onShow_();
        }
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    std::function<void()> onShow_;
    QByteArray line_;
};
} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath)
{
}

SingleInstance::~SingleInstance()
{
    if (listening_ < 0)
        return;
    ::close(listening_);
    ::unlink(QFile::encodeName(socketPath_).constData());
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
    if (socketPath_.isEmpty() || listening_ >= 0)
        return Start::Unguarded;
    // Two starts at the same moment take turns: each looks for a running Kestro
    // and, finding none, sets up the socket while the other waits.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kWaitMilliseconds))
        return Start::Unguarded;
    if (handOver(request))
        return Start::HandedOver;
    return listen() ? Start::First : Start::Unguarded;
}

bool SingleInstance::handOver(Request request)
{
    sockaddr_un address;
    if (!socketAddress(socketPath_, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A socket file nobody listens on refuses the connection at once.
    int connected;
    do
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected < 0 && errno == EINTR);
    if (connected < 0) {
        ::close(fd);
        return false;
    }
    const QByteArray& line = request == Request::Show ? kShowRequest : kNothingRequest;
    const bool sent = waitFor(fd, POLLOUT, kWaitMilliseconds)
                      && ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == ssize_t(line.size());
    // A Kestro that accepted the connection is there, even if it is too busy to
    // answer in time: this start ends either way.
    if (sent && waitFor(fd, POLLIN, kWaitMilliseconds)) {
        char answer[8];
        [[maybe_unused]] const ssize_t got = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
    }
    ::close(fd);
    return sent;
}

// Replaces whatever socket file is left (nobody answered on it) with a listening
// socket that only this user may reach.
bool SingleInstance::listen()
{
    sockaddr_un address;
    if (!socketAddress(socketPath_, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listening_ = fd;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::answer);
    return true;
}

void SingleInstance::answer()
{
    int fd;
    while ((fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
        new Connection(fd, this, [this] { emit showRequested(); });
}
