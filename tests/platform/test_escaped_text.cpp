/*
 * Tests the escaping applied to outside text before it is printed, put into JSON or shown in a
 * notification. Control characters, C1 codes, bidi and separator marks, and lone surrogates become
 * visible escapes. Names are shortened without splitting a surrogate pair.
 */
#include <platform/os/DesktopNotifier.h>
#include <platform/os/EscapedText.h>

#include <gtest/gtest.h>

namespace {

TEST(EscapedText, ControlCharactersAndBackslashesPrintEscapedAndTheRestAsItIs)
{
    const struct {
        QString text;
        QString printed;
    } cases[] = {
        {QStringLiteral("Firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("Café 日本 😀"), QStringLiteral("Café 日本 😀")},
        {QStringLiteral("a\x1b]0;owned\x07\x1b[2Jb"), QStringLiteral("a\\x1b]0;owned\\x07\\x1b[2Jb")},
        {QStringLiteral("one\ntwo\r\tthree"), QStringLiteral("one\\x0atwo\\x0d\\x09three")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("\\x00x")},
        {QStringLiteral("del\x7f"), QStringLiteral("del\\x7f")},
        {QStringLiteral("csi") + QChar(0x9b) + QStringLiteral("2J") + QChar(0x85), QStringLiteral("csi\\x9b2J\\x85")},
        {QStringLiteral("C:\\x1b"), QStringLiteral("C:\\\\x1b")},
        {QStringLiteral("txt") + QChar(0x202e) + QStringLiteral("exe") + QChar(0x2028) + QChar(0x2069),
         QStringLiteral("txt\\u202eexe\\u2028\\u2069")},
        {QStringLiteral("lone") + QChar(0xd83d) + QStringLiteral("x") + QChar(0xde00),
         QStringLiteral("lone\\ud83dx\\ude00")},
        {QString::fromUtf8("bad\xff\xfe"), QStringLiteral("bad\uFFFD\uFFFD")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::escapedLine(c.text), c.printed) << c.printed.toStdString();

    EXPECT_EQ(platform::escapedLines(QStringLiteral("Freed 4 MB\n  app\x1b[2J 1 MB\n\n")),
              QStringLiteral("Freed 4 MB\n  app\\x1b[2J 1 MB\n\n"))
        << "a report's own line feeds stay";
    // In JSON, the escapes JSON itself reads back.
    EXPECT_EQ(platform::escapedJson(QStringLiteral("{\"name\":\"a\\u001b\x7f") + QChar(0x9b) + QChar(0x202e)
                                    + QStringLiteral("é\"}")),
              QStringLiteral("{\"name\":\"a\\u001b\\u007f\\u009b\\u202eé\"}"));
}

TEST(EscapedText, LongNamesAreCutWithAnEllipsis)
{
    EXPECT_EQ(platform::shortenedName(QString(64, u'a')), QString(64, u'a'));
    // 65 units become 63 plus the ellipsis, which is 64 in all.
    EXPECT_EQ(platform::shortenedName(QString(65, u'a')), QString(63, u'a') + QChar(0x2026));
    // 62 letters and an emoji (two UTF-16 units): the pair is not split.
    const QString emoji = QString(62, u'a') + QStringLiteral("😀b");
    // Cutting at 63 would split the emoji's surrogate pair, so the cut falls at 62.
    EXPECT_EQ(platform::shortenedName(emoji), QString(62, u'a') + QChar(0x2026));
}

TEST(DesktopNotifier, BodyMarkupIsEscapedForAServerThatReadsIt)
{
    const QString name = QStringLiteral("<b>bold & <u>under");
    // With markup on, <, > and & become entities.
    EXPECT_EQ(platform::notificationBody(name, true), QStringLiteral("&lt;b&gt;bold &amp; &lt;u&gt;under"));
    EXPECT_EQ(platform::notificationBody(name, false), name) << "a server that shows plain text shows it as it is";
    EXPECT_EQ(platform::notificationBody(QStringLiteral("a\x1b[2J\nb"), true), QStringLiteral("a\\x1b[2J\nb"));
    // A title escapes its line feed as \x0a, while a body keeps it.
    EXPECT_EQ(platform::notificationTitle(QStringLiteral("Low memory: a\nb")), QStringLiteral("Low memory: a\\x0ab"));
}

} // namespace
