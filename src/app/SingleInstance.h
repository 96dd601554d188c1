#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// One Kestro per user, the way desktop applications do it: the first start owns
// the name org.kestro.Kestro on the session bus and answers the calls of
// org.freedesktop.Application on /org/kestro/Kestro; a later start finds the name
// taken, asks the running Kestro to show itself and ends.
//
// A program other than Kestro that owns the name, or a Kestro that does not answer
// Activate within a few seconds, does not stop a start: Kestro runs unguarded.
//
// Without a session bus, a lock file in the user's runtime folder keeps one
// instance: a later start can only say that Kestro runs. A lock is Kestro's only
// while the process it names runs Kestro for this user: a lock left by a Kestro
// that was killed is taken over, and so is whatever else stands in its place (an
// empty or garbled file, a folder, a link, a pipe). Nothing here can stop a start
// for good or make it wait on what it finds: where no guard can be set up, Kestro
// runs unguarded and notice() says why.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static const QString kServiceName; // org.kestro.Kestro
    static const QString kObjectPath;  // /org/kestro/Kestro
    static const QString kLockFileName;
    // An action name longer than this is refused unread, as an unknown one is.
    static constexpr qsizetype kMostActionNameLength = 64;

    enum class Start {
        First,          // this start owns the name or the lock: it runs
        HandedOver,     // a running Kestro owns the name and was asked to show itself
        AlreadyRunning, // a running Kestro holds the lock; without a bus it cannot be reached
        Unguarded,      // neither guard could be set up: run, but without one
    };
    // Show: a plain start, which brings the running Kestro back. Nothing: a start
    // asked to stay hidden, which leaves the running one as it is.
    enum class Request { Show, Nothing };

    // bus: the session bus, or a bus of a test's own. lockFolder: where the lock
    // goes when the bus is not connected; empty for lockFolderForUser(), which is
    // then worked out only when needed.
    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), const QString& lockFolder = {},
                            QObject* parent = nullptr);
    // Gives up the name and the lock.
    ~SingleInstance() override;

    Start start(Request request);

    // One line for standard error on why this start runs unguarded or does not
    // run; empty when there is nothing to say.
    QString notice() const { return notice_; }

    // The actions ActivateAction runs, by name ("optimise"). An action is run from
    // the event loop after the caller has its answer, so a long one holds nobody.
    void setAction(const QString& name, std::function<void()> run);
    bool hasAction(const QString& name) const { return actions_.contains(name); }
    // The actions' names in order, separated by commas.
    QString actionNames() const;

    // A folder for the lock that only this user may enter: $XDG_RUNTIME_DIR when it
    // is a folder of the user's own with mode 0700, else "kestro-UID" in the
    // temporary folder, made with mode 0700 and checked the same way without
    // following a symbolic link. Empty, with *problem saying why, when neither is.
    static QString lockFolderForUser(QString* problem = nullptr);

signals:
    // A call of Activate or Open: bring the window back.
    void activateRequested();

private:
    friend class ApplicationInterface;

    Start startOnBus(Request request);
    std::optional<Start> activateRunning();
    Start startWithLock();
    std::optional<Start> takeLock(const QString& path);
    void runAction(const QString& name);

    QDBusConnection bus_;
    QString lockFolder_;
    QString notice_;
    bool ownsName_ = false;
    std::unique_ptr<QLockFile> lock_;
    QHash<QString, std::function<void()>> actions_;
    QObject* exported_ = nullptr;
};
