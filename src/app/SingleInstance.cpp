#include "SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QVariantMap>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const QString SingleInstance::kServiceName = QStringLiteral("org.kestro.Kestro");
const QString SingleInstance::kObjectPath = QStringLiteral("/org/kestro/Kestro");
const QString SingleInstance::kLockFileName = QStringLiteral("org.kestro.Kestro.lock");

namespace {
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");
// A running Kestro answers Activate at once; one that does not within this time
// is stuck, and the start that asked ends anyway.
constexpr int kActivateTimeoutMilliseconds = 10000;
// The owner may end between the moment its name is seen and the call: the start
// then tries to take the name itself, a few times at most.
constexpr int kAttemptsToOwnTheName = 3;

const QString kUnguarded = QStringLiteral("Kestro runs without its single-instance guard: %1.");

// A folder only this user may enter: a real folder (not a symbolic link to one),
// owned by the user, with mode 0700.
bool isPrivateFolder(const QString& path, QString* problem)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *problem = QStringLiteral("%1 cannot be read (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0777) != 0700) {
        *problem = QStringLiteral("%1 is not a folder of this user's own with mode 0700").arg(path);
        return false;
    }
    return true;
}
} // namespace

// org.freedesktop.Application on /org/kestro/Kestro, as a desktop's launcher and a
// second start call it.
class ApplicationInterface : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationInterface(SingleInstance* instance)
        : QObject(instance)
        , instance_(instance)
    {
    }

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        QMetaObject::invokeMethod(instance_, &SingleInstance::activateRequested, Qt::QueuedConnection);
    }

    // Kestro opens no files: a request to open some brings the window back.
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        Q_UNUSED(uris);
        Activate(platformData);
    }

    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter,
                                     const QVariantMap& platformData)
    {
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
        if (!instance_->hasAction(name)) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Kestro has no action \"%1\"").arg(name));
            return;
        }
        QMetaObject::invokeMethod(
            instance_, [instance = instance_, name] { instance->runAction(name); }, Qt::QueuedConnection);
    }

private:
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
        if (!bus_.registerObject(kObjectPath, kApplicationInterface, application,
                                 QDBusConnection::ExportScriptableSlots)) {
            delete application;
            notice_ = kUnguarded.arg(QStringLiteral("the object %1 cannot be put on the session bus").arg(kObjectPath));
            return Start::Unguarded;
        }
        exported_ = application;
    }
    QDBusConnectionInterface* daemon = bus_.interface();
    for (int attempt = 0; attempt < kAttemptsToOwnTheName; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = daemon->registerService(
            kServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!owned.isValid()) {
            notice_ = kUnguarded.arg(
                QStringLiteral("the name %1 cannot be taken (%2)").arg(kServiceName, owned.error().message()));
            return Start::Unguarded;
        }
        if (owned.value() == QDBusConnectionInterface::ServiceRegistered) {
            ownsName_ = true;
            return Start::First;
        }
        // Another Kestro owns the name.
        if (request == Request::Nothing)
            return Start::HandedOver;
        QDBusMessage activate = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kApplicationInterface,
                                                               QStringLiteral("Activate"));
        activate << QVariantMap();
        // A name that has just lost its owner must not start a Kestro through the
        // bus while this one is starting: this start takes the name instead.
        activate.setAutoStartService(false);
        const QDBusMessage answer = bus_.call(activate, QDBus::Block, kActivateTimeoutMilliseconds);
        if (answer.type() != QDBusMessage::ErrorMessage)
            return Start::HandedOver;
        const QString error = answer.errorName();
        if (error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            && error != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            notice_ = QStringLiteral("Kestro is already running, but did not answer (%1).").arg(answer.errorMessage());
            return Start::HandedOver;
        }
    }
    notice_ = kUnguarded.arg(QStringLiteral("the name %1 changed hands too often").arg(kServiceName));
    return Start::Unguarded;
}

SingleInstance::Start SingleInstance::startWithLock()
{
    QString problem;
    const QString folder = lockFolder_.isEmpty() ? lockFolderForUser(&problem) : lockFolder_;
    if (folder.isEmpty()) {
        notice_ = kUnguarded.arg(problem);
        return Start::Unguarded;
    }
    const QString path = folder + u'/' + kLockFileName;
    lock_ = std::make_unique<QLockFile>(path);
    // A lock is stale only when the Kestro that made it has ended, however old it is.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return Start::First;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError) {
        notice_ =
            QStringLiteral("Kestro is already running (without a session bus it cannot be brought to the front).");
        return Start::AlreadyRunning;
    }
    notice_ = kUnguarded.arg(QStringLiteral("the lock file %1 cannot be made").arg(path));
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
        why = QStringLiteral("%1 cannot be made (%2)").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    if (!isPrivateFolder(folder, &why))
        return QString();
    return folder;
}

#include "SingleInstance.moc"
