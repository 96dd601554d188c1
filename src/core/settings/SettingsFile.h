#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The settings file config.ini: three lines in the single-byte
// code page (Latin-1), and a fourth when memory-use optimisation is on, each ended by
// CR LF when written. Reading takes a line to end at CR LF, CR or LF, since people
// edit the file with editors that write any of them.
namespace SettingsFile {

// The running executable's full path; tests point it into a folder of their own
// (an empty path goes back to the real one).
QString executablePath();
void setExecutablePathForTesting(const QString& path);

// The settings file: config.ini beside the executable when that folder is the
// running user's own and not a system folder, else in the user's configuration
// folder (see programFilePath).
QString path();

struct Lines {
    QString startWithSystem; // line 1
    QString minutes;         // line 2
    QString languageKey;     // line 3
    int usageThreshold = 0;  // line 4: a percentage, 0 (off) when absent or not one
    bool warnWhenLow = true; // line 5: "0" turns the low-memory warning off; absent, on
};

// Memory-use optimisation runs at a percentage in this range; 0 stands for off.
constexpr int kMinUsageThreshold = 50;
constexpr int kMaxUsageThreshold = 99;

// The lines of the file, or nothing when the file cannot be opened, holds fewer
// than three lines, a line longer than kMaxLineLength bytes or a control character
// (NUL, tab, escape...) in one of the first three lines: no setting holds one, and
// keeping it would write it back.
constexpr qsizetype kMaxLineLength = 64 * 1024;
std::optional<Lines> read(const QString& path);

// The check box value a first line stands for: a number, rounded half to even,
// that is 0 (clear), 1 (ticked) or 2 (greyed). Anything else gives nothing.
std::optional<int> checkBoxValue(const QString& line);

// The language key the interface goes by for what read() gave: the file's own key
// when the file read and its first line is a check box value; otherwise the
// interface speaks Spanish, the key Language::kSpanishKey.
QString shownLanguageKey(const std::optional<Lines>& lines);

// The percentage a fourth line stands for: digits only, within the range above,
// with spaces around them allowed. Anything else gives 0, off.
int usageThresholdValue(const QString& line);

// The file's bytes for the settings, each line ended by CR LF. A threshold of 0
// (off) writes no fourth line, so the file reads as before to older versions.
// The low-memory warning off writes a fifth line "0" (after an empty fourth when the
// threshold is off); on, as by default, writes none.
QByteArray compose(int checkBoxValue, const QString& minutes, const QString& languageKey, int usageThreshold = 0,
                   bool warnWhenLow = true);

// Replaces the file as a whole through a temporary file beside it, so a failed
// write leaves the old file untouched. On failure *error says why.
bool write(const QString& path, const QByteArray& bytes, QString* error);

} // namespace SettingsFile
