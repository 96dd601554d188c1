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

// How old a file left by a save must be before a later save removes it, in seconds:
// no save in progress takes this long.
constexpr int kStaleTemporarySeconds = 60;

} // namespace platform
