/*
 * Reads where this process sits in the cgroup hierarchies, finds the mounted unified hierarchy and
 * the user's app.slice, and parses flat-keyed memory files. readProcessCgroups and findUnifiedRoot
 * feed UserAppSlice::find. It joins the unified root, the user manager's cgroup and app.slice, and
 * keeps the result only when memory.current is present there. forEachFlatKeyedValue is the single
 * line parser under CgroupMemoryStat::parse, and walkCgroups recurses through childCgroups, which
 * lists folders without following links.
 */
#include "platform/os/Cgroups.h"

#include "platform/os/KernelFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace platform {

std::optional<QStringList> ProcessCgroups::levels(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Any "." or ".." level rejects the whole path, while empty levels from doubled or edge
    // slashes are dropped, so "/a//b/" gives a and b.
    if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
        return std::nullopt;
    return parts;
}

ProcessCgroups parseProcessCgroups(const QByteArray& text)
{
    ProcessCgroups process;
    // Empty text marks the process as unreadable; text with no usable line still counts as
    // readable.
    process.readable = !text.isEmpty();
    for (const QByteArray& line : text.split('\n')) {
        // hierarchy-ID:controller-list:path
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        // A line needs two colons. The path is everything after the second one, so a path that
        // holds colons stays whole.
        if (second < 0)
            continue;
        const QByteArray id = line.left(first);
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QString cgroupPath = QString::fromUtf8(line.mid(second + 1));
        // The v2 entry is hierarchy 0 with no controllers ("0::/user.slice/..."). Any other line
        // whose controller list names memory is the v1 memory hierarchy, and a later such line
        // replaces an earlier one.
        if (id == "0" && controllers.isEmpty()) {
            process.unifiedPath = cgroupPath;
        } else if (controllers.split(',').contains("memory")) {
            process.memoryOnV1 = true;
            process.memoryV1Controllers = QString::fromUtf8(controllers);
            process.memoryV1Path = cgroupPath;
        }
    }
    return process;
}

ProcessCgroups readProcessCgroups(const QString& root)
{
    return parseProcessCgroups(readKernelFile(QDir(root).filePath(QStringLiteral("proc/self/cgroup"))));
}

QString findUnifiedRoot(const QString& root)
{
    // The pure v2 place is tried first. The presence of cgroup.controllers, checked without
    // following a link, marks the folder as a cgroup2 root.
    for (const char* place : {"sys/fs/cgroup", "sys/fs/cgroup/unified"}) {
        const QString folder = QDir(root).filePath(QString::fromLatin1(place));
        struct stat st {};
        if (::lstat(QFile::encodeName(folder + QStringLiteral("/cgroup.controllers")).constData(), &st) == 0)
            return folder;
    }
    return {};
}

bool hasMemoryController(const QString& unifiedRoot)
{
    // The file lists the available controllers on one line, separated by spaces.
    return readKernelFile(unifiedRoot + QStringLiteral("/cgroup.controllers")).simplified().split(' ').contains("memory");
}

QString userManagerCgroup(const ProcessCgroups& process, uid_t uid)
{
    const QString service = QStringLiteral("user@%1.service").arg(uid);
    if (process.unifiedPath) {
        const QStringList parts = process.unifiedPath->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const qsizetype at = parts.indexOf(service);
        if (at >= 0)
            return parts.mid(0, at + 1).join(QLatin1Char('/'));
    }
    return QStringLiteral("user.slice/user-%1.slice/%2").arg(uid).arg(service);
}

CgroupMemoryStat CgroupMemoryStat::parse(const QByteArray& text)
{
    static const struct {
        const char* name;
        std::optional<uint64_t> CgroupMemoryStat::*figure;
    } kLines[] = {
        {"anon", &CgroupMemoryStat::anon},
        {"file", &CgroupMemoryStat::file},
        {"shmem", &CgroupMemoryStat::shmem},
        {"slab", &CgroupMemoryStat::slab},
        {"kernel_stack", &CgroupMemoryStat::kernelStack},
        {"pagetables", &CgroupMemoryStat::pageTables},
        {"zswap", &CgroupMemoryStat::zswap},
        {"zswapped", &CgroupMemoryStat::zswapped},
    };
    CgroupMemoryStat stat;
    forEachFlatKeyedValue(text, [&stat](QByteArrayView name, uint64_t value) {
        for (const auto& wanted : kLines) {
            // Only the first line of each wanted name is kept.
            if (name == wanted.name && !(stat.*wanted.figure))
                stat.*wanted.figure = value;
        }
    });
    return stat;
}

void forEachFlatKeyedValue(const QByteArray& text, const std::function<void(QByteArrayView, uint64_t)>& take)
{
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // Blank lines and lines with more or fewer than two words are skipped, and so is a value
        // that does not parse as an unsigned whole number.
        if (words.size() != 2)
            continue;
        bool ok = false;
        const qulonglong value = words[1].toULongLong(&ok);
        if (ok)
            take(words[0], value);
    }
}

CgroupMemoryStat readCgroupMemoryStat(const QString& folder)
{
    QByteArray text;
    // A file that cannot be read leaves every field absent instead of parsing empty text.
    if (!readKernelFile(QFile::encodeName(folder + QStringLiteral("/memory.stat")), text))
        return {};
    return CgroupMemoryStat::parse(text);
}

QStringList childCgroups(const QString& folder)
{
    // Hidden folders are listed too, links are left out so the walk never follows one, and sorting
    // by name gives a stable order.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
}

namespace {
void walkBelow(const QString& folder, const QString& relative, int depth, int maxDepth, const CgroupVisitor& visit)
{
    // Children of the starting folder are visited at depth 1. With maxDepth 2 the walk visits
    // children and grandchildren; the call at depth 3 returns at once.
    if (depth > maxDepth)
        return;
    for (const QString& name : childCgroups(folder)) {
        const QString childFolder = folder + QLatin1Char('/') + name;
        const QString childRelative = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        // When visit returns false, that child's subtree is pruned, but its siblings are still
        // visited.
        if (visit(childFolder, childRelative, depth))
            walkBelow(childFolder, childRelative, depth + 1, maxDepth, visit);
    }
}
} // namespace

void walkCgroups(const QString& folder, int maxDepth, const CgroupVisitor& visit)
{
    walkBelow(folder, QString(), 1, maxDepth, visit);
}

UserAppSlice::UserAppSlice(QString root, uid_t uid)
    : root_(std::move(root))
    , uid_(uid)
{
}

const QString& UserAppSlice::folder()
{
    // Searches again when never searched, when the last search found nothing, or when the kept
    // folder no longer has memory.current.
    if (!looked_ || folder_.isEmpty() || !QFileInfo::exists(folder_ + QStringLiteral("/memory.current")))
        find();
    return folder_;
}

void UserAppSlice::find()
{
    looked_ = true;
    // Both fields are cleared first, so a failed search leaves them empty rather than stale.
    folder_.clear();
    unifiedRoot_.clear();
    const ProcessCgroups process = readProcessCgroups(root_);
    // Gives up when the file was unreadable, when memory is on a v1 hierarchy, or when the process
    // has no v2 place.
    if (!process.readable || process.memoryOnV1 || !process.unifiedPath)
        return;
    const QString unified = findUnifiedRoot(root_);
    if (unified.isEmpty() || !hasMemoryController(unified))
        return;
    const QString appSlice = unified + QLatin1Char('/') + userManagerCgroup(process, uid_) + QStringLiteral("/app.slice");
    // The slice is kept only where memory.current exists, which shows that memory is accounted
    // there.
    if (QFileInfo::exists(appSlice + QStringLiteral("/memory.current"))) {
        unifiedRoot_ = unified;
        folder_ = appSlice;
    }
}

} // namespace platform
