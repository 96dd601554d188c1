#pragma once

#include <QObject>
#include <QString>

// One Kestro per user. The first start listens on a local socket in the user's
// runtime folder; a later start finds it there, passes on its request and ends.
// A socket file left by a Kestro that was killed answers nobody: it is replaced.
// The socket is a plain Unix-domain stream socket watched by the event loop, so
// that no network library is loaded for it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      // no other Kestro answered: this one listens from now on
        HandedOver, // a running Kestro took the request; this start should end
        Unguarded,  // the socket could not be set up: run, but without the guard
    };
    enum class Request { Show, Nothing };

    // socketPath: see socketPathForUser().
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    // Stops listening and removes the socket file this start made.
    ~SingleInstance() override;

    Start start(Request request);

    // The socket of the user who runs this program: in $XDG_RUNTIME_DIR, or, where
    // that is not set, in a folder of the user's own under the temporary folder.
    // Empty when no safe place exists.
    static QString socketPathForUser();

signals:
    // Another start asked this Kestro to show itself.
    void showRequested();

private:
    bool handOver(Request request);
    bool listen();
    void answer();

    QString socketPath_;
    int listening_ = -1; // the listening socket, -1 until start() sets it up
};
