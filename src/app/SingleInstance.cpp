#include "SingleInstance.h"

#include "platform/os/ProgramProcess.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringList>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SingleInstance::kServiceName = QStringLiteral("org.kestro.Kestro");
const QString SingleInstance::kObjectPath = QStringLiteral("/org/kestro/Kestro");
const QString SingleInstance::kLockFileName = QStringLiteral("org.kestro.Kestro.lock");

namespace {
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");
// The owner may end between the moment its name is seen and the call: the start
// then tries to take the name itself, a few times at most.
constexpr int kAttemptsToOwnTheName = 3;
// A running Kestro answers Activate from its event loop at once; one that has not
// answered within this time is stuck, and the start that asked runs on its own.
constexpr int kActivateTimeoutMilliseconds = 5000;
// How often a start looks at what stands in the lock's place, and how long it
// waits between two looks: a Kestro making its lock, or taking over a damaged one,
// is done within a few milliseconds.
constexpr int kLooksAtTheLock = 10;
constexpr unsigned long kPauseBetweenLooksMs = 50;
// A lock file holds a few short lines; more than this is not one.
constexpr qsizetype kMostLockFileBytes = 4096;

// The notices, in the language in use when they are given.
QString say(const char* source)
{
    return QCoreApplication::translate("SingleInstance", source);
}

QString unguarded(const QString& why)
{
    return say(QT_TRANSLATE_NOOP("SingleInstance", "Kestro runs without its single-instance guard: %1.")).arg(why);
}

QString alreadyRunningWithoutBus()
{
    return say(QT_TRANSLATE_NOOP(
        "SingleInstance", "Kestro is already running (without a session bus it cannot be brought to the front)."));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder only this user may enter: a real folder (not a symbolic link to one),
// owned by the user, with mode 0700.
bool isPrivateFolder(const QString& path, QString* problem)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *problem = say(QT_TRANSLATE_NOOP("SingleInstance", "%1 cannot be read (%2)")).arg(path, systemError(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0777) != 0700) {
        *problem =
            say(QT_TRANSLATE_NOOP("SingleInstance", "%1 is not a folder of this user's own with mode 0700")).arg(path);
        return false;
    }
    return true;
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process number on the first line of a lock file QLockFile wrote; 0 for
// anything else (an empty file, a cut-off one, other text).
qint64 lockOwner(int fd)
{
    QByteArray text(kMostLockFileBytes + 1, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, text.data(), size_t(text.size()), 0);
    if (got <= 0 || got > kMostLockFileBytes)
        return 0;
    text.truncate(got);
    const qsizetype lineEnd = text.indexOf('\n');
    if (lineEnd < 0)
        return 0;
    bool isNumber = false;
    const qint64 pid = text.left(lineEnd).toLongLong(&isNumber);
    return isNumber && pid > 0 ? pid : 0;
}

// What a start finds in the lock's place when it looks.
struct LockPlace {
    enum class Holds {
        Nothing,      // no file: the lock can be made
        Kestro,       // the lock of a Kestro of this user that is running
        Busy,         // a lock some process holds locked, or one being written or replaced
        Unreadable,   // a lock file naming no process, not locked by anyone
        Removed,      // something no running Kestro holds, now removed
        NotRemovable, // something no running Kestro holds, which cannot be removed
    };
    Holds holds = Holds::Nothing;
    struct stat file {};
    QString problem;
};

// Removes what stands at path when it is still the file seen; the folder's own
// lock makes the check and the removal one step for every Kestro taking over.
LockPlace removeFromLockPlace(const QString& folder, const QByteArray& path, const struct stat& seen)
{
    LockPlace place;
    place.file = seen;
    const Descriptor guard(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (guard.get() < 0 || ::flock(guard.get(), LOCK_EX | LOCK_NB) != 0) {
        place.holds = LockPlace::Holds::Busy;
        return place;
    }
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, seen)) {
        place.holds = LockPlace::Holds::Busy; // taken over meanwhile: look again
        return place;
    }
    const bool removed = S_ISDIR(seen.st_mode) ? ::rmdir(path.constData()) == 0 : ::unlink(path.constData()) == 0;
    const int error = errno;
    if (removed) {
        place.holds = LockPlace::Holds::Removed;
        return place;
    }
    place.holds = LockPlace::Holds::NotRemovable;
    place.problem =
        say(QT_TRANSLATE_NOOP("SingleInstance", "%1 stands where the lock belongs and cannot be removed (%2)"))
            .arg(QFile::decodeName(path), systemError(error));
    return place;
}

// Looks at the lock's place without waiting on what is there: a pipe or a device
// is never opened for reading, a link never followed. A lock is Kestro's only while
// the process it names runs Kestro for this user; anything else in its place is
// removed, except a lock file some process holds locked (a Kestro making it, or
// one of another program), and a file naming no process that was not seen the
// same way at an earlier look (a Kestro may be writing it this moment).
LockPlace lookAtLockPlace(const QString& folder, const QString& lockPath, const struct stat* unreadableBefore)
{
    const QByteArray path = QFile::encodeName(lockPath);
    LockPlace place;
    if (::lstat(path.constData(), &place.file) != 0) {
        const int error = errno;
        place.holds = error == ENOENT ? LockPlace::Holds::Nothing : LockPlace::Holds::NotRemovable;
        place.problem =
            say(QT_TRANSLATE_NOOP("SingleInstance", "%1 cannot be read (%2)")).arg(lockPath, systemError(error));
        return place;
    }
    if (!S_ISREG(place.file.st_mode))
        return removeFromLockPlace(folder, path, place.file);
    const Descriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 && errno != ENOENT && errno != ELOOP)
        return removeFromLockPlace(folder, path, place.file); // no lock a Kestro made: that one reads
    struct stat opened {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !sameFile(opened, place.file)) {
        place.holds = LockPlace::Holds::Busy; // replaced meanwhile: look again
        return place;
    }
    const qint64 owner = lockOwner(file.get());
    // Free of any lock, no process holds this file as its lock, this one included.
    const bool held = ::flock(file.get(), LOCK_EX | LOCK_NB) != 0;
    if (owner > 0 && platform::runsThisProgram(owner) && (owner != ::getpid() || held)) {
        place.holds = LockPlace::Holds::Kestro;
        return place;
    }
    if (held) {
        place.holds = LockPlace::Holds::Busy;
        return place;
    }
    if (owner == 0 && !(unreadableBefore && sameFile(*unreadableBefore, place.file))) {
        place.holds = LockPlace::Holds::Unreadable;
        return place;
    }
    return removeFromLockPlace(folder, path, place.file);
}
} // namespace

// org.freedesktop.Application on /org/kestro/Kestro, as a desktop's launcher and a
// second start call it. Kestro opens no files and takes no action parameters, so a
// call is answered from its name, its signature and the action's name alone: the
// URIs, parameters and platform data a caller sends are never unpacked.
class ApplicationInterface : public QDBusVirtualObject {
public:
    explicit ApplicationInterface(SingleInstance* instance)
        : QDBusVirtualObject(instance)
        , instance_(instance)
    {
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Application\">"
            "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
            "<method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
            "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
            "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString& member = message.member();
        const bool ours = message.interface() == kApplicationInterface
                          || (message.interface().isEmpty()
                              && (member == QLatin1String("Activate") || member == QLatin1String("Open")
                                  || member == QLatin1String("ActivateAction")));
        if (message.type() != QDBusMessage::MethodCallMessage || !ours)
            return false; // the bus's own interfaces (introspection, peer) are Qt's
        const QString& signature = message.signature();
        QDBusMessage answer;
        if ((member == QLatin1String("Activate") && signature == QLatin1String("a{sv}"))
            || (member == QLatin1String("Open") && signature == QLatin1String("asa{sv}"))) {
            QMetaObject::invokeMethod(instance_, &SingleInstance::activateRequested, Qt::QueuedConnection);
            answer = message.createReply();
        } else if (member == QLatin1String("ActivateAction") && signature == QLatin1String("sava{sv}")) {
            answer = activateAction(message);
        } else {
            answer = message.createErrorReply(QDBusError::InvalidArgs,
                                              QStringLiteral("Kestro answers Activate(a{sv}), Open(as, a{sv}) and "
                                                             "ActivateAction(s, av, a{sv})"));
        }
        if (message.isReplyRequired())
            connection.send(answer);
        return true;
    }

private:
    QDBusMessage activateAction(const QDBusMessage& message) const
    {
        const QString name = message.arguments().constFirst().toString();
        // The name is never echoed: it is the caller's text, of any length.
        if (name.size() > SingleInstance::kMostActionNameLength || !instance_->hasAction(name)) {
            return message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("Kestro has no such action; its actions are %1").arg(instance_->actionNames()));
        }
        QMetaObject::invokeMethod(
            instance_, [instance = instance_, name] { instance->runAction(name); }, Qt::QueuedConnection);
        return message.createReply();
    }

    SingleInstance* instance_;
};

SingleInstance::SingleInstance(QDBusConnection bus, const QString& lockFolder, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
    , lockFolder_(lockFolder)
{
}

SingleInstance::~SingleInstance()
{
    if (exported_)
        bus_.unregisterObject(kObjectPath);
    if (ownsName_)
        bus_.unregisterService(kServiceName);
}

void SingleInstance::setAction(const QString& name, std::function<void()> run)
{
    actions_.insert(name, std::move(run));
}

QString SingleInstance::actionNames() const
{
    QStringList names = actions_.keys();
    names.sort();
    return names.join(QStringLiteral(", "));
}

void SingleInstance::runAction(const QString& name)
{
    if (const auto action = actions_.constFind(name); action != actions_.constEnd())
        (*action)();
}

SingleInstance::Start SingleInstance::start(Request request)
{
    notice_.clear();
    if (bus_.isConnected())
        return startOnBus(request);
    return startWithLock();
}

SingleInstance::Start SingleInstance::startOnBus(Request request)
{
    // The object answers before the name is taken, so that a call which started
    // this Kestro through the bus finds it the moment the name is ours.
    if (!exported_) {
        auto* application = new ApplicationInterface(this);
        if (!bus_.registerVirtualObject(kObjectPath, application, QDBusConnection::SingleNode)) {
            delete application;
            notice_ =
                unguarded(say(QT_TRANSLATE_NOOP("SingleInstance", "the object %1 cannot be put on the session bus"))
                              .arg(kObjectPath));
            return Start::Unguarded;
        }
        exported_ = application;
    }
    QDBusConnectionInterface* daemon = bus_.interface();
    for (int attempt = 0; attempt < kAttemptsToOwnTheName; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = daemon->registerService(
            kServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!owned.isValid()) {
            notice_ = unguarded(say(QT_TRANSLATE_NOOP("SingleInstance", "the name %1 cannot be taken (%2)"))
                                    .arg(kServiceName, owned.error().message()));
            return Start::Unguarded;
        }
        if (owned.value() == QDBusConnectionInterface::ServiceRegistered) {
            ownsName_ = true;
            return Start::First;
        }
        // Another program owns the name: a Kestro of this user, or one that only
        // took its name, which this start does not leave in charge.
        const QDBusReply<uint> owner = daemon->servicePid(kServiceName);
        if (!owner.isValid())
            continue; // it has ended meanwhile: try to take the name
        if (!platform::runsThisProgram(owner.value())) {
            notice_ = unguarded(
                say(QT_TRANSLATE_NOOP("SingleInstance", "the name %1 is owned by process %2, which is not Kestro"))
                    .arg(kServiceName)
                    .arg(owner.value()));
            return Start::Unguarded;
        }
        if (request == Request::Nothing)
            return Start::HandedOver;
        const std::optional<Start> activated = activateRunning();
        if (activated)
            return *activated;
    }
    notice_ =
        unguarded(say(QT_TRANSLATE_NOOP("SingleInstance", "the name %1 changed hands too often")).arg(kServiceName));
    return Start::Unguarded;
}

// Asks the Kestro that owns the name to show itself. Nothing when the name has
// lost its owner meanwhile.
std::optional<SingleInstance::Start> SingleInstance::activateRunning()
{
    QDBusMessage activate =
        QDBusMessage::createMethodCall(kServiceName, kObjectPath, kApplicationInterface, QStringLiteral("Activate"));
    activate << QVariantMap();
    // A name that has just lost its owner must not start a Kestro through the
    // bus while this one is starting: this start takes the name instead.
    activate.setAutoStartService(false);
    const QDBusMessage answer = bus_.call(activate, QDBus::Block, kActivateTimeoutMilliseconds);
    if (answer.type() == QDBusMessage::ReplyMessage && answer.signature().isEmpty())
        return Start::HandedOver;
    const QString error = answer.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return std::nullopt;
    // Only what the bus itself checks is repeated: an error's name, a signature.
    const QString why =
        answer.type() == QDBusMessage::ErrorMessage
            ? error
            : say(QT_TRANSLATE_NOOP("SingleInstance", "an answer of signature \"%1\"")).arg(answer.signature());
    notice_ =
        unguarded(say(QT_TRANSLATE_NOOP("SingleInstance",
                                        "the Kestro that owns the name %1 did not answer Activate as Kestro does: %2"))
                      .arg(kServiceName, why));
    return Start::Unguarded;
}

SingleInstance::Start SingleInstance::startWithLock()
{
    QString problem;
    const QString folder = lockFolder_.isEmpty() ? lockFolderForUser(&problem) : lockFolder_;
    if (folder.isEmpty()) {
        notice_ = unguarded(problem);
        return Start::Unguarded;
    }
    const QString path = folder + u'/' + kLockFileName;
    std::optional<struct stat> unreadable;
    for (int look = 0; look < kLooksAtTheLock; ++look) {
        const LockPlace place = lookAtLockPlace(folder, path, unreadable ? &*unreadable : nullptr);
        switch (place.holds) {
        case LockPlace::Holds::Kestro: notice_ = alreadyRunningWithoutBus(); return Start::AlreadyRunning;
        case LockPlace::Holds::NotRemovable: notice_ = unguarded(place.problem); return Start::Unguarded;
        case LockPlace::Holds::Unreadable:
            unreadable = place.file;
            QThread::msleep(kPauseBetweenLooksMs);
            continue;
        case LockPlace::Holds::Busy: QThread::msleep(kPauseBetweenLooksMs); continue;
        case LockPlace::Holds::Nothing:
        case LockPlace::Holds::Removed: break;
        }
        if (const std::optional<Start> locked = takeLock(path))
            return *locked;
        // Another start made its lock meanwhile: look at it.
    }
    notice_ = unguarded(
        say(QT_TRANSLATE_NOOP("SingleInstance", "the lock file %1 is held by a process that is not Kestro")).arg(path));
    return Start::Unguarded;
}

// Makes the lock where nothing stands. Nothing when another start made one first.
std::optional<SingleInstance::Start> SingleInstance::takeLock(const QString& path)
{
    lock_ = std::make_unique<QLockFile>(path);
    // A lock is stale only when the Kestro that made it has ended, however old it
    // is; what stood in its place was looked at above.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return Start::First;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError)
        return std::nullopt;
    notice_ = unguarded(say(QT_TRANSLATE_NOOP("SingleInstance", "the lock file %1 cannot be made")).arg(path));
    return Start::Unguarded;
}

QString SingleInstance::lockFolderForUser(QString* problem)
{
    QString ignored;
    QString& why = problem ? *problem : ignored;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString runtimeProblem;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, &runtimeProblem))
        return runtime;
    // No runtime folder fit for it (a session without a login manager): a folder
    // of the user's own in the temporary folder, which nobody else may have made.
    const QString folder = QDir::tempPath() + QStringLiteral("/kestro-%1").arg(::getuid());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        why = say(QT_TRANSLATE_NOOP("SingleInstance", "%1 cannot be made (%2)")).arg(folder, systemError(errno));
        return QString();
    }
    if (!isPrivateFolder(folder, &why))
        return QString();
    return folder;
}
