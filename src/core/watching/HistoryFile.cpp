/*
 * Stores the day ring of a MemoryHistory as a compact, checksummed binary file and restores it.
 * encode interns application ids into a table, newest minute first so that the kIdBytes budget
 * drops the oldest minutes' ids, then writes header, table, minutes and a four-byte checksum
 * through Writer into a buffer sized beforehand. decode checks magic, version, checksum and every
 * count and index, collecting minutes before putting any into the history. load sets aside a file
 * it cannot decode, and save makes the folder before writing through saveFileSafely.
 */
#include "core/watching/HistoryFile.h"

#include "core/language/Language.h"
#include "platform/os/SettingsStore.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace HistoryFile {

namespace {
constexpr char kMagic[] = "Kestro history\n";
// The terminating NUL of the literal is not part of the file's header.
constexpr qsizetype kMagicLength = sizeof kMagic - 1;
constexpr quint16 kVersion = 1;
constexpr qsizetype kChecksumLength = 4;

QString say(const char* source)
{
    return Language::text("HistoryFile", source);
}

// Writes numbers as QDataStream writes them (big-endian) into room made beforehand: a
// day is written every ten minutes, and a call of a stream's, or of an append's, for
// each of its numbers cost more than the rest of the writing together.
class Writer {
public:
    // The caller must size room to cover every put that follows: put only advances at_ and never
    // grows the buffer.
    explicit Writer(qsizetype room)
    {
        bytes_.resize(room);
        at_ = bytes_.data();
    }
    template <typename T> void put(T value)
    {
        qToBigEndian(value, at_);
        at_ += sizeof value;
    }
    void put(const QByteArray& raw)
    {
        std::memcpy(at_, raw.constData(), size_t(raw.size()));
        at_ += raw.size();
    }
    // One sample takes 4 + 5 × 8 + 2 × 2 = 48 bytes, the fixed part of each minute in encode's
    // size estimate.
    void put(const MemorySample& s)
    {
        put(quint32(s.time));
        for (const uint64_t kib : {s.totalKiB, s.usedKiB, s.cachedKiB, s.swapUsedKiB, s.compressedKiB})
            put(quint64(kib));
        put(qint16(s.pressureSome));
        put(qint16(s.pressureFull));
    }
    // What is written so far, without a copy.
    QByteArray written() const { return QByteArray::fromRawData(bytes_.constData(), at_ - bytes_.constData()); }
    QByteArray take()
    {
        // Drops the room reserved for application entries that minutes did not fill.
        bytes_.truncate(at_ - bytes_.constData());
        return std::move(bytes_);
    }

private:
    QByteArray bytes_;
    char* at_ = nullptr;
};

// Reads the same 48-byte layout that Writer::put writes; on short data the stream's status turns
// non-Ok, which decode checks after each minute.
QDataStream& operator>>(QDataStream& in, MemorySample& s)
{
    quint32 time = 0;
    quint64 total = 0, used = 0, cached = 0, swap = 0, compressed = 0;
    qint16 some = 0, full = 0;
    in >> time >> total >> used >> cached >> swap >> compressed >> some >> full;
    s = MemorySample{time, total, used, cached, swap, compressed, some, full};
    return in;
}

// The first four bytes of the bytes' MD5, as a number: Qt's CRC-16 took more time
// than the rest of the writing together.
quint32 checksumOf(const QByteArray& bytes)
{
    // Reading the first 4 MD5 bytes big-endian yields the same number that Writer puts and that
    // QDataStream reads back in decode.
    return qFromBigEndian<quint32>(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).constData());
}

// Decoded minutes are held here until the whole file has been checked, so a damaged file puts
// nothing into the history.
struct Minute {
    MemorySample sample;
    std::vector<ApplicationFigure> applications;
};
} // namespace

QString path()
{
    return platform::stateFolder() + QStringLiteral("/Kestro/history");
}

QString setAsidePath(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

QByteArray encode(const MemoryHistory& history)
{
    const MemoryHistory::DayRing& day = history.lastDay();
    // The ids are taken newest minute first, so that what does not fit is the oldest's.
    QHash<QString, quint16> indexOf;
    QList<QByteArray> ids;
    qsizetype idBytes = 0;
    struct Kept {
        quint8 count = 0;
        std::pair<quint16, quint64> applications[MemoryHistory::kLargestApplications];
    };
    std::vector<Kept> kept(day.size());
    // Runs i from day.size() - 1 down to 0; the minutes are later written from index 0, oldest
    // first.
    for (std::size_t i = day.size(); i-- > 0;) {
        for (const ApplicationFigure& figure : history.applicationsOfDay(i)) {
            auto found = indexOf.constFind(figure.id);
            if (found == indexOf.cend()) {
                const QByteArray utf8 = figure.id.toUtf8();
                // Each id costs its 4 length bytes plus its UTF-8; one that would pass kIdBytes is
                // left out of this minute only, and a shorter id met later may still fit. With 100
                // bytes left, a 97-byte id needs 101 and is skipped.
                if (idBytes + 4 + utf8.size() > kIdBytes)
                    continue;
                idBytes += 4 + utf8.size();
                found = indexOf.insert(figure.id, quint16(ids.size()));
                ids.append(utf8);
            }
            // The minute keeps the id's table index, not the id, so a repeated id costs 2 bytes.
            kept[i].applications[kept[i].count++] = {*found, figure.kib};
        }
    }

    // The header, the ids, each minute at most, the checksum.
    constexpr qsizetype kMinuteBytes = 4 + 5 * 8 + 2 * 2 + 1 + MemoryHistory::kLargestApplications * (2 + 8);
    // An upper bound: magic, 2 version bytes, 4 for the id count, the ids with their lengths, 4
    // for the minute count, every minute at full size and the checksum; take() trims what went
    // unused.
    Writer out(kMagicLength + 2 + 4 + idBytes + 4 + qsizetype(day.size()) * kMinuteBytes + kChecksumLength);
    out.put(QByteArray::fromRawData(kMagic, kMagicLength));
    out.put(kVersion);
    out.put(quint32(ids.size()));
    for (const QByteArray& id : ids) {
        out.put(quint32(id.size())); // as QDataStream writes a QByteArray
        out.put(id);
    }
    out.put(quint32(day.size()));
    for (std::size_t i = 0; i < day.size(); ++i) {
        out.put(day.at(i));
        out.put(kept[i].count);
        for (quint8 a = 0; a < kept[i].count; ++a) {
            out.put(kept[i].applications[a].first);
            out.put(kept[i].applications[a].second);
        }
    }
    // The checksum covers everything before it, magic and version included.
    out.put(checksumOf(out.written()));
    return out.take();
}

QString decode(const QByteArray& bytes, uint32_t now, MemoryHistory& into)
{
    const QString damaged = say(QT_TRANSLATE_NOOP("HistoryFile", "damaged or cut short"));
    if (!bytes.startsWith(QByteArrayView(kMagic, kMagicLength)))
        return say(QT_TRANSLATE_NOOP("HistoryFile", "not a history file of Kestro's"));
    // A file smaller than magic, version and checksum cannot hold them.
    if (bytes.size() < kMagicLength + 2 + kChecksumLength)
        return damaged;
    // The stream excludes the checksum, so the atEnd check below catches any extra bytes before
    // it.
    QDataStream in(bytes.first(bytes.size() - kChecksumLength));
    // Fixes QDataStream's encoding: big-endian numbers and a QByteArray as a 32-bit length
    // followed by its bytes, matching encode.
    in.setVersion(QDataStream::Qt_6_0);
    in.skipRawData(int(kMagicLength));
    quint16 version = 0;
    in >> version;
    if (version != kVersion)
        return say(QT_TRANSLATE_NOOP("HistoryFile", "written in a format this Kestro does not read"));
    // The checksum is checked after the version, so a file of another format is reported as such
    // rather than as damaged.
    QDataStream tail(bytes.last(kChecksumLength));
    quint32 checksum = 0;
    tail >> checksum;
    if (checksum != checksumOf(bytes.first(bytes.size() - kChecksumLength)))
        return damaged;

    quint32 idCount = 0;
    in >> idCount;
    // Bounding the count first keeps a corrupted count from driving the loop below through
    // billions of reads.
    if (idCount > MemoryHistory::kDaySamples * MemoryHistory::kLargestApplications)
        return damaged;
    QStringList ids;
    for (quint32 i = 0; i < idCount && in.status() == QDataStream::Ok; ++i) {
        QByteArray id;
        in >> id;
        ids << QString::fromUtf8(id);
    }
    quint32 minuteCount = 0;
    in >> minuteCount;
    if (in.status() != QDataStream::Ok || minuteCount > MemoryHistory::kDaySamples)
        return damaged;
    std::vector<Minute> minutes;
    for (quint32 i = 0; i < minuteCount; ++i) {
        Minute minute;
        quint8 count = 0;
        in >> minute.sample >> count;
        // Minute times must rise strictly; a repeated or earlier time marks the file as damaged.
        if (in.status() != QDataStream::Ok || count > MemoryHistory::kLargestApplications
            || (!minutes.empty() && minute.sample.time <= minutes.back().sample.time))
            return damaged;
        for (quint8 a = 0; a < count; ++a) {
            quint16 index = 0;
            quint64 kib = 0;
            in >> index >> kib;
            // Every index must fall within the table just read.
            if (index >= ids.size())
                return damaged;
            minute.applications.push_back({ids.at(index), kib});
        }
        minutes.push_back(std::move(minute));
    }
    // Bytes left over before the checksum also mark the file as damaged.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return damaged;

    for (const Minute& minute : minutes) {
        // Checking time <= now first keeps the unsigned subtraction from wrapping; with now =
        // 100000, a minute at 13600 is 86400 seconds old and dropped, as is any minute from after
        // now.
        if (minute.sample.time <= now && now - minute.sample.time < kDaySeconds)
            into.restoreMinute(minute.sample, minute.applications);
    }
    return QString();
}

LoadResult load(const QString& path, uint32_t now, MemoryHistory& into)
{
    LoadResult result;
    const platform::ReadResult read = platform::readFileSafely(path, kMaxBytes);
    // A missing file leaves the outcome Missing and no notice.
    if (read.failure == platform::ReadResult::Failure::Missing)
        return result;
    QString reason;
    if (read.failure == platform::ReadResult::Failure::TooLarge)
        reason = say(QT_TRANSLATE_NOOP("HistoryFile", "larger than 1 MB"));
    else if (!read)
        reason = read.reason;
    else
        reason = decode(read.bytes, now, into);
    if (reason.isEmpty()) {
        result.outcome = LoadResult::Outcome::Read;
        return result;
    }
    result.outcome = LoadResult::Outcome::SetAside;
    const QString aside = setAsidePath(path);
    // rename replaces a file already set aside under that name.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        result.notice = say(QT_TRANSLATE_NOOP("HistoryFile", "The history file %1 could not be read (%2): it was set "
                                                             "aside as %3, and a new history begins."))
                            .arg(path, reason, aside);
    } else {
        result.notice = say(QT_TRANSLATE_NOOP("HistoryFile", "The history file %1 could not be read (%2) nor set "
                                                             "aside (%3): a new history begins."))
                            .arg(path, reason, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return result;
}

platform::SaveResult save(const QString& path, const MemoryHistory& history)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    // Only the last folder level gets owner-only permissions; parents come from mkpath with
    // default ones, and an existing folder is left as it is.
    if (!QFileInfo::exists(folder)) {
        const QFileInfo info(folder);
        QDir().mkpath(info.absolutePath());
        QDir(info.absolutePath())
            .mkdir(info.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return platform::saveFileSafely(path, encode(history));
}

} // namespace HistoryFile
