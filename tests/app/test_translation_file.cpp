// The Spanish translation is finished, and every translation keeps its source's
// placeholders: a text with no Spanish would show in English, and a %1 lost or added
// would drop or garble a figure.
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <set>

namespace {

// One parsed message: finished stays true unless its translation's type marks it otherwise, and
// plural comes from the message's numerus attribute.
struct Message {
    QString context;
    QString source;
    QStringList translations; // one, or a plural's forms
    bool finished = true;
    bool plural = false;
};

// Streams the .ts file and returns one Message per message element, with the context taken from
// the last name element seen. Error is written only on failure, so the caller must pass it in
// empty. A file that won't open gives an empty vector. An XML error keeps the messages read before
// it.
std::vector<Message> messagesOf(const QString& path, QString* error)
{
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        // This is tested before the start-element filter below, since end elements would be
        // skipped there. By the closing tag, the source and translations are already filled in.
        if (xml.isEndElement() && xml.name() == QLatin1String("message"))
            messages.push_back(message);
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Resetting at each opening tag keeps a previous message's translations and finished
            // flag from carrying over.
            message = {context, {}, {}, true, xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            // Any other type, including no type attribute at all, counts as finished.
            message.finished = type != QLatin1String("unfinished") && type != QLatin1String("vanished")
                               && type != QLatin1String("obsolete");
            // A plural's translation holds numerusform children, so its text is not read here. The
            // loop steps into those children, and each form is added by the branch below.
            if (!message.plural)
                message.translations << xml.readElementText();
        } else if (xml.name() == QLatin1String("numerusform")) {
            message.translations << xml.readElementText();
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// %1 to %99, %L1, and %n, each counted once.
std::multiset<QString> placeholdersOf(const QString& text)
{
    // One or two digits: "%123" yields "%12", and "100%" yields nothing because no digit or n
    // follows. Static, so the pattern is compiled only once.
    static const QRegularExpression placeholder(QStringLiteral("%(L?[0-9]{1,2}|n)"));
    std::multiset<QString> found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// Erasing by key removes every "%n", not just one.
std::multiset<QString> withoutPluralCount(std::multiset<QString> placeholders)
{
    placeholders.erase(QStringLiteral("%n"));
    return placeholders;
}

} // namespace

TEST(TranslationFile, EverySpanishTextIsFinishedAndKeepsItsPlaceholders)
{
    QString error;
    const std::vector<Message> messages =
        messagesOf(QStringLiteral(KESTRO_SOURCE_DIR "/translations/kestro_es.ts"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // A file that parses to 100 or fewer messages fails here, so an empty or cut-short parse
    // cannot pass the loop vacuously.
    ASSERT_GT(messages.size(), 100u);
    for (const Message& m : messages) {
        const std::string what = (m.context + QStringLiteral(": ") + m.source).toStdString();
        EXPECT_TRUE(m.finished) << what;
        ASSERT_FALSE(m.translations.isEmpty()) << what;
        for (const QString& translation : m.translations) {
            EXPECT_FALSE(translation.isEmpty()) << what;
            if (!m.plural) {
                // Multisets compare counts but not order: "%2 %1" matches "%1 %2", but "%1 %1"
                // does not match "%1".
                EXPECT_EQ(placeholdersOf(translation), placeholdersOf(m.source))
                    << what << " -> " << translation.toStdString();
            } else {
                // A plural's form may say "one" in words where the count is 1.
                EXPECT_EQ(withoutPluralCount(placeholdersOf(translation)), withoutPluralCount(placeholdersOf(m.source)))
                    << what << " -> " << translation.toStdString();
            }
        }
        if (m.plural) {
            // Only the last form must carry the count.
            EXPECT_TRUE(m.translations.last().contains(QStringLiteral("%n"))) << what;
        }
    }
}

// The checks themselves: a file with an unfinished text and a lost placeholder is
// caught.
TEST(TranslationFile, AnUnfinishedTextAndALostPlaceholderAreSeen)
{
    const QString path = QStringLiteral(KESTRO_BINARY_DIR "/broken_es.ts");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first message drops %2 from its translation, and the second is marked unfinished with
    // empty text.
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"es_ES\">\n"
               "<context>\n    <name>A</name>\n"
               "    <message>\n        <source>Freed %1 of %2</source>\n"
               "        <translation>Liberado %1</translation>\n    </message>\n"
               "    <message>\n        <source>Quit</source>\n"
               "        <translation type=\"unfinished\"></translation>\n    </message>\n"
               "</context>\n</TS>\n");
    file.close();
    QString error;
    const std::vector<Message> messages = messagesOf(path, &error);
    // The file is removed before any assertion, so a failing check leaves no file behind.
    QFile::remove(path);
    ASSERT_EQ(messages.size(), 2u) << error.toStdString();
    // {"%1"} against {"%1", "%2"}. value(0) gives an empty string instead of reading past the end
    // if no translation was parsed.
    EXPECT_NE(placeholdersOf(messages[0].translations.value(0)), placeholdersOf(messages[0].source));
    EXPECT_FALSE(messages[1].finished);
    // The trailing "%" of "100%" is not a placeholder.
    EXPECT_EQ(placeholdersOf(QStringLiteral("%L1 and %n of %2, 100%")),
              (std::multiset<QString>{QStringLiteral("%L1"), QStringLiteral("%n"), QStringLiteral("%2")}));
}
