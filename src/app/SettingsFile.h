#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The settings file config.ini: three lines in the single-byte
// code page (Latin-1), each ended by CR LF when written. Reading takes a line to end
// at CR or at CR LF; a bare LF belongs to the line.
namespace SettingsFile {

// The running executable's full path; tests point it into a folder of their own
// (an empty path goes back to the real one).
QString executablePath();
void setExecutablePathForTesting(const QString& path);

// The settings file: config.ini beside the executable when it is there or that
// folder is writable, else in the user's configuration folder (see programFilePath).
QString path();

struct Lines {
    QString startWithSystem; // line 1
    QString minutes;         // line 2
    QString languageKey;     // line 3
};

// The first three lines, or nothing when the file cannot be opened, holds fewer
// than three lines or a line longer than kMaxLineLength bytes.
constexpr qsizetype kMaxLineLength = 64 * 1024;
std::optional<Lines> read(const QString& path);

// The check box value a first line stands for: a number, rounded half to even,
// that is 0 (clear), 1 (ticked) or 2 (greyed). Anything else gives nothing.
std::optional<int> checkBoxValue(const QString& line);

// The file's bytes for the three settings, each line ended by CR LF.
QByteArray compose(int checkBoxValue, const QString& minutes, const QString& languageKey);

// Replaces the file as a whole through a temporary file beside it, so a failed
// write leaves the old file untouched. On failure *error says why.
bool write(const QString& path, const QByteArray& bytes, QString* error);

} // namespace SettingsFile
