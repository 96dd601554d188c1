#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

class QCoreApplication;

// The running Kestro's side of pausing applications: what it paused is resumed when
// it quits (its Quit, or SIGTERM, SIGINT or SIGHUP, which end the event loop the same
// way), and at start it offers to resume what it finds still frozen (a Kestro ended
// by kill -9 could not resume it, or the user paused it with kestro --pause).
namespace PausedApplications {

// From here on the stop signals quit app as its Quit does.
void quitOnStopSignals(QCoreApplication& app);
// Thaws every unit this Kestro paused; main calls it once the event loop has ended.
void resumeOnQuit();

// Says which of the user's applications are frozen, where any are: a notification
// with "Resume", or the tray icon's message, a click on which resumes them. root and
// uid: this machine and this user, or a test's tree.
void offerToResumeFrozen(const QString& root, uid_t uid);
void offerToResumeFrozen();

// The low-memory warning's action for the application it names: the key "pause"
// and its label, or nothing where that application cannot be paused now.
QStringList warningAction(const QString& appId);
// The action chosen: pauses it; a refusal is said in a notification.
void pauseFromWarning(const QString& appId);

} // namespace PausedApplications
