#pragma once

#include "core/watching/MemoryHistory.h"
#include "platform/os/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The day's history kept between runs: $XDG_STATE_HOME/Kestro/history
// (~/.local/state/Kestro/history), in a folder only its user may enter.
//
// The file, in QDataStream's big-endian numbers: the line "Kestro history\n", the
// format's version (16 bits, 1), the table of application ids (a 32-bit count, then
// each id as UTF-8 bytes with their 32-bit length), the minutes (a 32-bit count, then
// for each, oldest first: its time, total, in use, cache, swap and compressed KiB,
// pressure "some" and "full", the count of its applications and for each its index in
// the table and its KiB), and last a checksum of everything before it (the first four
// bytes of its MD5). It never passes kMaxBytes: what the ids of a day would take beyond
// their share is left out, the oldest minutes' first.
namespace HistoryFile {

constexpr qsizetype kMaxBytes = 1024 * 1024;
// The ids' share of the file: the day's figures, and the rest, take less than the remainder.
constexpr qsizetype kIdBytes = 768 * 1024;
constexpr uint32_t kDaySeconds = 24 * 60 * 60;

QString path();
// Where a file that is no history is set aside: path with ".damaged" added.
QString setAsidePath(const QString& path);

QByteArray encode(const MemoryHistory& history);
// Puts the minutes of bytes that lie in the 24 hours up to now into into (which has
// recorded nothing yet): the reason bytes are not a history Kestro reads (nothing is
// put then), or empty.
QString decode(const QByteArray& bytes, uint32_t now, MemoryHistory& into);

struct LoadResult {
    enum class Outcome { Read, Missing, SetAside };
    Outcome outcome = Outcome::Missing;
    QString notice; // for SetAside: one line that says what was found and where it went
};
// Reads the file at path into into as decode() does. A file that cannot be read as a
// history (damaged, cut short, another program's, too large, no regular file) is
// renamed to setAsidePath(path), replacing one set aside before.
LoadResult load(const QString& path, uint32_t now, MemoryHistory& into);

// Writes the history to path atomically, making its folder (mode 0700) first.
platform::SaveResult save(const QString& path, const MemoryHistory& history);

} // namespace HistoryFile
