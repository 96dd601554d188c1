#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// Text from outside (a process's or a file's name, an argument, a unit's name) as a
// terminal or a notification may show it: no character in it can move the cursor,
// retitle or clear a terminal, or end a line. Every line Kestro's programs print
// goes through escapedLine() or escapedLines().
//
// Escaped, as \xHH (two lower-case hex digits): the C0 controls (tab and line feed
// included), DEL and the C1 controls (U+0080 to U+009F). As \uHHHH: the Unicode line
// and paragraph separators, the bidirectional embeddings, overrides and isolates, and
// a surrogate without its pair. A backslash is doubled, so that an escape is never
// mistaken for a name's own text. Bytes that are not UTF-8 were decoded to U+FFFD
// before they got here, and print as it.
QString escapedLine(QStringView text);

// Text of several lines of Kestro's own making (a report): each line escaped as
// escapedLine() does, the line feeds between them kept.
QString escapedLines(QStringView text);

// A JSON text (QJsonDocument's) as a terminal may show it: JSON leaves DEL, the C1
// controls, the line and paragraph separators and the bidirectional controls raw in
// its strings; here they are written as \uHHHH escapes, which read back the same.
QString escapedJson(QStringView json);

// A name cut to limit characters, the last of them an ellipsis ("…") where it was
// longer; a surrogate pair is never split.
QString shortenedName(const QString& name, qsizetype limit = 64);

} // namespace platform
