#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file as a whole, through QSaveFile. The bytes go to a new file in the
// same folder, which is written, flushed to the disk and then renamed over the old
// one, and the folder is flushed too, so a reader sees either the old file or the
// new one, never a half-written mix. On any failure the old file is left exactly as
// it was and the result says what failed.
namespace platform {

struct SaveResult {
    bool ok = false;
    QString reason; // empty on success; otherwise a sentence naming the file and the cause

    explicit operator bool() const { return ok; }
};

// Writes bytes to path. A symbolic link is followed, so the file it points to is
// replaced and the link stays. A file that already exists keeps its permissions; one
// its user may not write is not replaced.
//
// A save cut short by a kill leaves its new file behind (QSaveFile names it after the
// file, "config.ini.AbCdEf"). Each save removes such files of the same file from the
// folder: plain files of this user, untouched for a minute or more.
SaveResult saveFileSafely(const QString& path, const QByteArray& bytes);

// A file from outside the program read whole (a form, a theme, a desktop entry):
// the bytes, or why there are none. The reason is a short phrase without the path
// ("not a regular file", "larger than 1024 bytes", "No such file or directory"): the
// caller names the file once.
struct ReadResult {
    enum class Failure { None, Missing, NotRegular, TooLarge, Unreadable };
    Failure failure = Failure::None;
    QByteArray bytes;
    QString reason;
    bool whole = true; // readFileStart: false when the file went on past the bytes read

    explicit operator bool() const { return failure == Failure::None; }
};

// Reads a regular file of at most limit bytes. Only a regular file is read (a
// symbolic link is followed to what it names): a device such as /dev/zero, a FIFO
// or a folder is refused at once, without blocking, as checked on the opened file
// itself, and no more than limit bytes are read even from a file that grows
// meanwhile. A path of Qt's resources (":/forms/...") is read through QFile.
ReadResult readFileSafely(const QString& path, qsizetype limit);
// The same for a file of which only the start is read: its first limit bytes, whole
// saying whether that was all of it. Only a regular file is read, as above.
ReadResult readFileStart(const QString& path, qsizetype limit);

// How old a file left by a save must be before a later save removes it, in seconds:
// no save in progress takes this long.
constexpr int kStaleTemporarySeconds = 60;

} // namespace platform
