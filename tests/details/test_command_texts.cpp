/*
 * Checks the texts that the command-line modes print for people and for programs: the top table
 * and its JSON, the watch opening, warnings and closed-application events. Names come from
 * executables that another user may name, so each test feeds in a name full of terminal controls
 * and invalid UTF-8. No control may survive in any output. The text lines escape the controls and
 * cut long names, while the JSON keeps names whole. The last checks require that keys, ids and
 * figures in the JSON match across the two languages inLanguage switches between.
 */
#include "support/InLanguage.h"
#include "FakeProcTree.h"

#include <details/TopCommand.h>
#include <core/language/WatchTexts.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {
using namespace details_test;

// What a terminal would act on: every C0 control but the line feed, DEL and the C1 controls.
QString controlsIn(const QString& text)
{
    // Each offending character is listed as "U+xxxx ", so an empty result means none. The line
    // feed is allowed because a table spans several lines.
    QString found;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            found += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return found;
}

// An executable another user may name as they like: a title and a clear screen for
// the terminal, a line feed, DEL, a C1 CSI (as UTF-8) and a byte that is no UTF-8.
const QByteArray kCraftedName = "evil\x1b]0;owned\x07\x1b[2J\nnext\x7f\xc2\x9b\xff";

TEST(TopCommand, PrintsOutsideNamesEscapedWithEachApplicationsId)
{
    FakeProcTree tree;
    tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/user.slice\n"); // no cgroup v2: processes alone
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 8388608 kB\nMemFree: 1048576 kB\nMemAvailable: 4194304 kB\n");
    // The crafted name as the executable of one process, next to a plain editor.
    tree.process(100, ::getuid(), "/tmp/" + kCraftedName, 40 * 1024, 10000);
    tree.process(200, ::getuid(), "/usr/bin/editor", 20 * 1024, 5000);

    const TopCommand::Figures figures = inLanguage(true, [&] { return TopCommand::readMachine(tree.root()); });
    ASSERT_EQ(figures.apps.size(), 2u);
    const QString table = inLanguage(true, [&] { return TopCommand::table(figures, 10); });
    EXPECT_EQ(controlsIn(table), QString()) << table.toStdString();
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << "the total, the heading and one line an application: " << table.toStdString();
    // Each byte comes out as follows: ESC as \x1b, BEL as \x07, the line feed as \x0a and DEL as
    // \x7f. The bytes C2 9B decode to U+009B and show as \x9b. The stray FF byte becomes U+FFFD,
    // which is printable and stays.
    const QString escaped = QStringLiteral("evil\\x1b]0;owned\\x07\\x1b[2J\\x0anext\\x7f\\x9b\uFFFD");
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" Id "))) << lines[1].toStdString();
    // The id column (what --app takes) and the name, both escaped; the columns line up.
    EXPECT_TRUE(lines[2].endsWith(escaped + QStringLiteral("  ") + escaped)) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(" editor "))) << lines[3].toStdString();
    // The escaped id pads its column, so both names start in the same column.
    EXPECT_EQ(lines[3].indexOf(QStringLiteral("editor")), lines[2].indexOf(QStringLiteral("evil")));

    // JSON carries the name as it is, every control escaped (QJsonDocument leaves DEL
    // and the C1 controls raw), as valid UTF-8.
    const QByteArray json = inLanguage(true, [&] { return TopCommand::jsonLine(figures, 10); }).toUtf8();
    // Decoding with a decoder that reports errors shows that the JSON bytes are valid UTF-8
    // despite the FF byte in the name.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(json);
    EXPECT_FALSE(utf8.hasError()) << json.toStdString();
    EXPECT_EQ(controlsIn(decoded), QString()) << json.toStdString();
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    ASSERT_TRUE(parsed.isObject()) << json.toStdString();
    // Parsed back, the id equals the name as decoded from UTF-8, so the JSON escaping loses
    // nothing.
    EXPECT_EQ(parsed.object().value("apps").toArray()[0].toObject().value("id").toString(),
              QString::fromUtf8(kCraftedName));
}

TEST(WatchTexts, AWarningIsOneEscapedLineWithLongNamesCut)
{
    LowMemoryWarning warning;
    // 8 GiB of memory with 200 MB available.
    warning.sample.total = 8ull << 30;
    warning.sample.available = 200 * kMB;
    warning.spanSeconds = 600;
    const QString crafted = QString::fromUtf8(kCraftedName);
    warning.grewMost = ApplicationGrowth{crafted, crafted, 3000 * kMB, 100 * kMB};
    // A 100-character name for the largest application, long enough to be cut in the line.
    const QString longName = QString(100, u'x');
    warning.largest = ApplicationGrowth{QStringLiteral("long"), longName, 4000 * kMB, {}};

    const QString line =
        inLanguage(true, [&] { return WatchTexts::line(warning, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)); });
    EXPECT_EQ(controlsIn(line), QString()) << line.toStdString();
    EXPECT_FALSE(line.contains(u'\n')) << line.toStdString();
    EXPECT_TRUE(
        line.contains(QStringLiteral("Low memory: evil\\x1b]0;owned\\x07\\x1b[2J\\x0anext\\x7f\\x9b\uFFFD grew by")))
        << line.toStdString();
    // A name longer than the line allows shows as its first 63 characters followed by an ellipsis
    // (U+2026).
    EXPECT_TRUE(line.contains(QStringLiteral("Largest: ") + QString(63, u'x') + QChar(0x2026) + QStringLiteral(" (")))
        << line.toStdString();
    // JSON keeps the whole names, escaped by JSON.
    const QString json = inLanguage(true, [&] { return WatchTexts::jsonLine(warning, QDateTime::currentDateTime()); });
    EXPECT_EQ(controlsIn(json), QString()) << json.toStdString();
    const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
    // All 100 characters, and the crafted name, come back whole from the JSON.
    EXPECT_EQ(parsed.value("largest").toObject().value("name").toString(), longName);
    EXPECT_EQ(parsed.value("grew_most").toObject().value("name").toString(), crafted);
}

TEST(WatchTexts, TheOpeningSaysTheFiguresAndWhatSetsAWarningOff)
{
    WatchSample sample;
    sample.total = 10ull << 30;
    sample.available = 6ull << 30;
    // Without a pressure figure, the opening says so and warns on available memory alone. With
    // pressureSome set, the condition gains the pressure threshold.
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::opening(sample); }),
              QStringLiteral("Watching memory: 6.0 GB available of 10.0 GB (the kernel gives no pressure figures). "
                             "A warning comes when, for 10 s, less than 512 MB is available."));
    sample.pressureSome = 0.5;
    EXPECT_EQ(inLanguage(false, [&] { return WatchTexts::opening(sample); }),
              QStringLiteral("Vigilando la memoria: 6,0 GB disponibles de 10,0 GB, presión 0,5 %. Avisa cuando, "
                             "durante 10 s, la presión es del 10 % o más o quedan menos de 512 MB disponibles."));
    // Without a sample, the opening still starts with its heading.
    EXPECT_TRUE(inLanguage(true, [&] {
                    return WatchTexts::opening(std::nullopt);
                }).startsWith(QStringLiteral("Watching memory: ")));
}

} // namespace

namespace {
// The JSON with its texts for people ("text", and the "name" a row is shown by) left
// out: the keys, the ids and the figures.
QJsonValue withoutPeoplesTexts(const QJsonValue& value)
{
    // Arrays and objects are rebuilt recursively, dropping "text" and "name" at every depth; any
    // other value comes back unchanged.
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray())
            array.append(withoutPeoplesTexts(item));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto it = source.begin(); it != source.end(); ++it)
        if (it.key() != QLatin1String("text") && it.key() != QLatin1String("name"))
            object.insert(it.key(), withoutPeoplesTexts(it.value()));
    return object;
}
} // namespace

// --top --json and --watch --json are read by programs: whatever the language, the
// keys, the ids and the figures are the same.
TEST(CommandJson, KeysIdsAndFiguresAreTheSameInBothLanguages)
{
    FakeProcTree tree;
    tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/user.slice\n");
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 8388608 kB\nMemFree: 1048576 kB\nMemAvailable: 4194304 kB\n");
    tree.process(200, ::getuid(), "/usr/bin/editor", 20 * 1024, 5000);
    LowMemoryWarning warning;
    warning.sample = {0, 12.5, 200 * kMB, 8ull << 30};
    warning.spanSeconds = 600;
    warning.grewMost = ApplicationGrowth{QStringLiteral("firefox"), QStringLiteral("Firefox"), 3000 * kMB, 100 * kMB};
    const QDateTime time = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

    // Each call reads the tree afresh and builds the JSON in the language asked for.
    const auto top = [&](bool english) {
        return inLanguage(english, [&] { return TopCommand::json(TopCommand::readMachine(tree.root()), 10); });
    };
    const auto watch = [&](bool english) {
        return inLanguage(english, [&] { return WatchTexts::json(warning, time); });
    };
    const QJsonObject topInEnglish = top(true);
    ASSERT_EQ(topInEnglish.value("apps").toArray().size(), 1);
    EXPECT_EQ(withoutPeoplesTexts(topInEnglish), withoutPeoplesTexts(top(false)));
    // withoutPeoplesTexts drops "text" and "name", so the keys are compared on their own to show
    // that both languages carry them.
    EXPECT_EQ(topInEnglish.keys(), top(false).keys());
    const QJsonObject watchInEnglish = watch(true);
    // Confirms that the language switch took effect, so the equality below does not pass merely
    // because both sides share one text.
    EXPECT_NE(watchInEnglish.value("text"), watch(false).value("text")) << "the text for people is translated";
    EXPECT_EQ(withoutPeoplesTexts(watchInEnglish), withoutPeoplesTexts(watch(false)));
    EXPECT_EQ(watchInEnglish.value("grew_most").toObject().value("id").toString(), QStringLiteral("firefox"));
}

// An application the system closed: one escaped line in the language in use, and in
// JSON the same keys, id and reason whatever the language, the name kept whole.
TEST(WatchTexts, AClosedApplicationIsOneEscapedLineAndAnEventInJson)
{
    // 1 700 000 000 seconds since the epoch. The line and the JSON show it as an ISO date in local
    // time, the form that "at" holds.
    const uint32_t time = 1'700'000'000;
    const ApplicationClosed firefox{QStringLiteral("firefox"), QStringLiteral("Firefox"), time,
                                    ApplicationClosed::Reason::OomKill};
    const QString at = QDateTime::fromSecsSinceEpoch(time).toString(Qt::ISODate);
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::closedLine(firefox); }),
              at + QStringLiteral(" Firefox was closed: memory ran out. The kernel's out-of-memory killer ended one "
                                  "of its processes."));
    EXPECT_EQ(inLanguage(false, [&] { return WatchTexts::closedHeadline(firefox); }),
              QStringLiteral("Firefox se cerró por falta de memoria"));

    // The crafted name with systemd-oomd as the reason, written out in the language chosen by
    // false.
    const ApplicationClosed crafted{QStringLiteral("evil"), QString::fromUtf8(kCraftedName), time,
                                    ApplicationClosed::Reason::SystemdOomd};
    const QString line = inLanguage(false, [&] { return WatchTexts::closedLine(crafted); });
    EXPECT_EQ(controlsIn(line), QString()) << line.toStdString();
    EXPECT_FALSE(line.contains(u'\n'));
    EXPECT_TRUE(line.contains(QStringLiteral("evil\\x1b]0;owned"))) << line.toStdString();

    for (const bool english : {true, false}) {
        const QString json = inLanguage(english, [&] { return WatchTexts::closedJsonLine(crafted); });
        EXPECT_EQ(controlsIn(json), QString()) << json.toStdString();
        const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
        // The whole event object must match, so nothing else is added, and it is the same in both
        // languages.
        EXPECT_EQ(parsed, (QJsonObject{{"event", "closed"},
                                       {"app", "evil"},
                                       {"name", crafted.name},
                                       {"reason", "systemd-oomd"},
                                       {"time", at}}));
    }
    // The JSON reason keys for the two kernel out-of-memory reasons.
    for (const auto& [reason, key] : {std::pair{ApplicationClosed::Reason::OomKill, "oom-kill"},
                                      std::pair{ApplicationClosed::Reason::OomGroupKill, "oom-group-kill"}})
        EXPECT_EQ(WatchTexts::closedJson({QStringLiteral("x"), QStringLiteral("x"), time, reason}).value("reason"),
                  QLatin1String(key));
}
