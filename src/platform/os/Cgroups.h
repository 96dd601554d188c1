#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

// The kernel's control groups as Kestro reads them: where this process sits
// (/proc/self/cgroup), where the unified (v2) hierarchy is mounted, the user's own
// cgroups and a bounded walk of a cgroup's folders. Every path lies under a root
// folder that is a parameter, so tests hand it a tree of their own.
namespace platform {

// Slices a unit's cgroup may hold below it, as systemd builds them for a user's
// applications ("app.slice/app-graphical.slice/app-x.scope").
constexpr int kMaxSliceDepth = 4;
// Deeper than any tree systemd builds; a bound, so a strange tree ends a walk.
constexpr int kMaxTreeDepth = 16;

// What /proc/self/cgroup says about the process.
struct ProcessCgroups {
    bool readable = false;
    // Its place in the unified (v2) hierarchy, "/user.slice/..." from the "0::" line.
    std::optional<QString> unifiedPath;
    // The cgroup v1 hierarchy that holds the memory controller, where one does: its
    // controllers as mounted ("memory") and the process's place in it.
    bool memoryOnV1 = false;
    QString memoryV1Controllers;
    QString memoryV1Path;

    // A path's levels, or nothing for one that would climb out of its hierarchy.
    static std::optional<QStringList> levels(const QString& path);
};

ProcessCgroups parseProcessCgroups(const QByteArray& text);
// <root>/proc/self/cgroup, read and parsed.
ProcessCgroups readProcessCgroups(const QString& root);

// The folder where cgroup2 is mounted under root: /sys/fs/cgroup on a pure v2 system,
// /sys/fs/cgroup/unified beside the v1 hierarchies of a hybrid one; empty without one.
QString findUnifiedRoot(const QString& root);

// Whether the unified hierarchy's root offers the memory controller.
bool hasMemoryController(const QString& unifiedRoot);

// The user@UID.service cgroup of uid, relative to the unified root: the ancestor of the
// process's own cgroup when it runs under it, else the place systemd gives it.
QString userManagerCgroup(const ProcessCgroups& process, uid_t uid);

// Walks the cgroups below folder in the order of their names, parents before their
// children, never following a link. visit gets each cgroup's folder, its path relative
// to folder and its depth (1 for folder's own children) and says whether to go below
// it; the walk goes maxDepth levels deep at most.
using CgroupVisitor = std::function<bool(const QString& folder, const QString& relative, int depth)>;
void walkCgroups(const QString& folder, int maxDepth, const CgroupVisitor& visit);

// Each "name value" line of a cgroup's flat-keyed file (memory.stat, memory.events)
// whose value is a whole number, in the file's order; other lines are passed over.
void forEachFlatKeyedValue(const QByteArray& text, const std::function<void(QByteArrayView, uint64_t)>& take);

// The lines of a cgroup's memory.stat the program reads, in bytes; each absent where
// the kernel does not write it (zswap on a kernel without it, kernel_stack on an old
// one) or it does not read.
struct CgroupMemoryStat {
    std::optional<uint64_t> anon;
    std::optional<uint64_t> file;  // page cache, shared memory included
    std::optional<uint64_t> shmem; // shared memory and tmpfs
    std::optional<uint64_t> slab;
    std::optional<uint64_t> kernelStack;
    std::optional<uint64_t> pageTables;
    std::optional<uint64_t> zswap;    // what its pages in zswap take of RAM
    std::optional<uint64_t> zswapped; // those pages at their own size

    static CgroupMemoryStat parse(const QByteArray& text);
};
// <folder>/memory.stat, read and parsed; every line absent when it cannot be read.
CgroupMemoryStat readCgroupMemoryStat(const QString& folder);

// The names of the cgroups right below folder.
QStringList childCgroups(const QString& folder);

// The user's app.slice, where systemd puts the user's applications each in a unit of
// its own: its folder and the unified root it lies in. Found once and kept while its
// folder stays; looked for again when the folder is gone (the user manager restarted)
// and, where there was none, at each ask (a machine without one reads two small files).
class UserAppSlice {
public:
    UserAppSlice(QString root, uid_t uid);

    // The folder, or empty where applications are not units: cgroup v1, no user
    // manager, no memory accounting under it.
    const QString& folder();
    const QString& unifiedRoot() const { return unifiedRoot_; }
    // The folder as the hierarchy names it ("/user.slice/.../app.slice", as systemd
    // and systemd-oomd write cgroup paths), or empty where there is none.
    QString pathInHierarchy() { return folder().mid(unifiedRoot_.size()); }

private:
    void find();

    QString root_;
    uid_t uid_;
    bool looked_ = false;
    QString folder_;
    QString unifiedRoot_;
};

} // namespace platform
