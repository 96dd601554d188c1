#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file as a whole. The bytes go to a new file in the same folder, which
// is written, flushed to the disk and then renamed over the old one, so a reader
// sees either the old file or the new one, never a half-written mix. On any failure
// the old file is left exactly as it was and the result says what failed.
namespace platform {

struct SaveResult {
    bool ok = false;
    QString reason; // empty on success; otherwise a sentence naming the file and the cause

    explicit operator bool() const { return ok; }
};

// Writes bytes to path. A symbolic link is followed, so the file it points to is
// replaced and the link stays. A file that already exists keeps its permissions.
SaveResult saveFileSafely(const QString& path, const QByteArray& bytes);

} // namespace platform
