#pragma once

#include <QString>
#include <QTextStream>

// kestro --watch [--json]: the low-memory watch with no display, once a second,
// each warning printed as one line (or one JSON object) until SIGINT or SIGTERM; and
// each application the system closed for want of memory, a line (an object) too.
namespace WatchCommand {

// Where /proc/meminfo and /proc/pressure/memory are read from: "/", unless the
// environment's KESTRO_PROC_ROOT names another folder. That variable is a hook for
// the tests, which hand the watch a meminfo of their own; the watch's applications
// are always this machine's. kestro --pause and --resume read /proc and /sys/fs/cgroup
// under it too, so that a test hands them a tree of its own.
QString kernelRoot();

// Blocks SIGINT and SIGTERM for the whole process and returns a signalfd that
// reads them (-1 on failure). Call it before any thread starts, so none takes them.
int takeStopSignals();

// Whether fd (the program's standard output) lost its reader or hung up.
bool outputClosed(int fd);

// Runs the watch in the running QCoreApplication until a stop signal arrives on
// signalFd or standard output closes; first says what it watches (on standard
// output, or standard error with json). Returns the exit code (0).
int run(int signalFd, bool json, QTextStream& out);

} // namespace WatchCommand
