/*
 * Opens one non-blocking inotify descriptor and adds a watch per folder for creations, writes,
 * deletions and renames, keeping each watch descriptor at the same index as its folder. changes()
 * then drains every queued event and maps each back to its folder through that shared index,
 * yielding lines such as "created /folder/name".
 */
#include "FolderWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {
constexpr uint32_t kChanges = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

QString describe(uint32_t mask)
{
    if (mask & IN_CREATE)
        return QStringLiteral("created");
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        return QStringLiteral("written");
    if (mask & IN_DELETE)
        return QStringLiteral("deleted");
    if (mask & IN_MOVED_FROM)
        return QStringLiteral("renamed away");
    return QStringLiteral("renamed into");
}
} // namespace

FolderWatch::FolderWatch(const QStringList& folders)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , folders_(folders)
{
    valid_ = fd_ >= 0;
    for (const QString& folder : folders) {
        // A failed watch still appends -1, so watches_ stays index-aligned with folders_, while
        // valid_ turns false for good.
        const int watch = fd_ >= 0 ? inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kChanges) : -1;
        valid_ = valid_ && watch >= 0;
        watches_.append(watch);
    }
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QStringList FolderWatch::changes()
{
    QStringList seen;
    // The buffer is aligned for inotify_event, since each event header is read from it in place.
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
        // With IN_NONBLOCK an empty queue makes read return -1 (EAGAIN), which ends the drain.
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            // len counts the name's padding too; the name is NUL-terminated, so decodeName stops
            // at its end.
            const QString name = event.len ? QFile::decodeName(buffer.data() + at + sizeof event) : QString();
            const qsizetype index = watches_.indexOf(event.wd);
            const QString folder = index >= 0 ? folders_[index] : QStringLiteral("?");
            // Events outside kChanges, such as IN_IGNORED when a watched folder goes away, add no
            // line.
            if (event.mask & kChanges)
                seen.append(describe(event.mask) + QLatin1Char(' ') + folder + QLatin1Char('/') + name);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return seen;
}
