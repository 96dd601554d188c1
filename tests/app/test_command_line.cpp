#include <app/CommandLine.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

TEST(CommandLine, KestroAnswersHelpVersionAndMistakesAndRunsOtherwise)
{
    struct Case {
        QStringList arguments;
        bool exitNow;
        int exitCode;
        const char* standardOutputHolds;
        QString standardError;
        bool minimized;
    };
    const QString hint = QStringLiteral("Try 'kestro --help' for more information.\n");
    const Case cases[] = {
        {{}, false, 0, "", {}, false},
        {{"--minimized"}, false, 0, "", {}, true},
        {{"-platform", "xcb", "--minimized"}, false, 0, "", {}, true},
        {{"--help"}, true, 0, "Usage: kestro [options]", {}, false},
        {{"-h"}, true, 0, "--minimized", {}, false},
        {{"--version"}, true, 0, "kestro " KESTRO_VERSION "\n", {}, false},
        {{"--bogus"}, true, 2, "", QStringLiteral("kestro: Unknown option 'bogus'.\n") + hint, false},
        {{"--minimized=yes"},
         true,
         2,
         "",
         QStringLiteral("kestro: Unexpected value after '--minimized'.\n") + hint,
         false},
        {{"stray"}, true, 2, "", QStringLiteral("kestro: Unexpected argument 'stray'.\n") + hint, false},
        {{"-platform"}, true, 2, "", QStringLiteral("kestro: Missing value after '-platform'.\n") + hint, false},
        {{"--optimise"}, false, 0, "", {}, false},
        {{"--optimise", "--minimized"},
         true,
         2,
         "",
         QStringLiteral("kestro: --optimise opens no window, so --minimized cannot go with it.\n") + hint,
         false},
        {{"--top"}, false, 0, "", {}, false},
        {{"--top", "5", "--json"}, false, 0, "", {}, false},
        {{"--top", "0"},
         true,
         2,
         "",
         QStringLiteral("kestro: --top takes a count of applications greater than 0, not '0'.\n") + hint,
         false},
        {{"--top", "many"},
         true,
         2,
         "",
         QStringLiteral("kestro: --top takes a count of applications greater than 0, not 'many'.\n") + hint,
         false},
        {{"--json"}, true, 2, "", QStringLiteral("kestro: --json goes with --top or --watch.\n") + hint, false},
        {{"--top", "--minimized"},
         true,
         2,
         "",
         QStringLiteral("kestro: --top opens no window and frees nothing: it goes alone, or with --json.\n") + hint,
         false},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(u' ').toStdString();
        KestroCommandLine commandLine;
        const CommandLine::Outcome outcome =
            commandLine.parse(QStringList{QStringLiteral("/usr/bin/kestro")} + c.arguments);
        EXPECT_EQ(outcome.exitNow, c.exitNow) << what;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << what;
        EXPECT_TRUE(outcome.standardOutput.contains(QString::fromUtf8(c.standardOutputHolds))) << what;
        EXPECT_EQ(outcome.standardError, c.standardError) << what;
        EXPECT_FALSE(QString(outcome.standardOutput).remove(QStringLiteral("<APP_ID>")).contains(u'<'))
            << what << ": " << outcome.standardOutput.toStdString();
        if (!outcome.exitNow) {
            EXPECT_EQ(commandLine.isSet(commandLine.minimized), c.minimized) << what;
            if (commandLine.isSet(commandLine.top)) {
                EXPECT_EQ(commandLine.topCount(), c.arguments.contains(QStringLiteral("5")) ? 5 : 10) << what;
            }
        }
    }
    KestroCommandLine commandLine;
    EXPECT_FALSE(commandLine.helpText().contains(QStringLiteral("platform")))
        << "Qt's own option is not Kestro's to explain";
}

TEST(CommandLine, PositionalArgumentsBeyondTheProgramsCountAreMistakes)
{
    CommandLine commandLine(QStringLiteral("kestro-designer"), QStringLiteral("1"), QStringLiteral("Restyles."));
    commandLine.parser().addPositionalArgument(QStringLiteral("form"), QStringLiteral("The form."));
    commandLine.setMaximumPositionalArguments(1);
    EXPECT_FALSE(commandLine.parse({QStringLiteral("kestro-designer"), QStringLiteral("a.kfm")}).exitNow);
    EXPECT_EQ(commandLine.positionalArguments(), QStringList{QStringLiteral("a.kfm")});
    const auto two =
        commandLine.parse({QStringLiteral("kestro-designer"), QStringLiteral("a.kfm"), QStringLiteral("b.kfm")});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.standardError.startsWith(QStringLiteral("kestro-designer: Unexpected argument 'b.kfm'.\n")));
}

// The real programs answer on a terminal with no display: were a window system
// needed, the xcb platform with no DISPLAY would make them fail.
TEST(CommandLine, TheProgramsAnswerWithoutADisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    struct Case {
        const char* program;
        const char* argument;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {"kestro", "--help", 0, "Usage: kestro"},
        {"kestro", "--version", 0, "kestro " KESTRO_VERSION},
        {"kestro", "--bogus", 2, ""},
        {"kestro", "--top", 0, "Total "},
        {"kestro-designer", "--help", 0, "Usage: kestro-designer [options] [form]"},
        {"kestro-designer", "--version", 0, "kestro-designer " KESTRO_VERSION},
        {"kestro-designer", "--bogus", 2, ""},
    };
    for (const Case& c : cases) {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral(KESTRO_BINARY_DIR "/src/") + QString::fromLatin1(c.program),
                  {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(run.waitForFinished(30000)) << c.program << " " << c.argument;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << c.program << " " << c.argument;
        EXPECT_EQ(run.exitCode(), c.exitCode) << c.program << " " << c.argument;
        EXPECT_TRUE(run.readAllStandardOutput().contains(c.output)) << c.program << " " << c.argument;
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.readAllStandardError().contains("--help")) << c.program << " " << c.argument;
        }
    }
}
