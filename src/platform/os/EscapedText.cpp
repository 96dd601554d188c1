#include "platform/os/EscapedText.h"

namespace platform {

namespace {

bool needsShortEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool needsLongEscape(char16_t c)
{
    return c == 0x2028 || c == 0x2029       // line and paragraph separators
           || (c >= 0x202A && c <= 0x202E)  // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069); // isolates
}

void appendHex(QString& out, const char* prefix, char16_t c, int digits)
{
    out += QLatin1String(prefix);
    out += QString::number(c, 16).rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString escapedLine(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\') {
            out += QLatin1String("\\\\");
        } else if (needsShortEscape(c)) {
            appendHex(out, "\\x", c, 2);
        } else if (needsLongEscape(c)) {
            appendHex(out, "\\u", c, 4);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(c)) {
            appendHex(out, "\\u", c, 4);
        } else {
            out += text[i];
        }
    }
    return out;
}

QString escapedJson(QStringView json)
{
    QString out;
    out.reserve(json.size());
    for (const QChar c : json) {
        if (needsShortEscape(c.unicode()) || needsLongEscape(c.unicode()))
            appendHex(out, "\\u", c.unicode(), 4);
        else
            out += c;
    }
    return out;
}

QString escapedLines(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool first = true;
    for (const QStringView line : text.tokenize(u'\n')) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += escapedLine(line);
    }
    return out;
}

QString shortenedName(const QString& name, qsizetype limit)
{
    if (name.size() <= limit || limit < 1)
        return name;
    // One place is kept for the ellipsis: limit 5 on "abcdefg" keeps 4 and gives "abcd…". A high
    // surrogate at the cut is dropped too, so the result may be one character shorter.
    qsizetype kept = limit - 1;
    if (kept > 0 && name.at(kept - 1).isHighSurrogate())
        --kept;
    return name.left(kept) + QChar(0x2026);
}

} // namespace platform
