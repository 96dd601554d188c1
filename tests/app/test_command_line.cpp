/*
 * Tests kestro's command line in two ways: by parsing argument lists in-process with
 * KestroCommandLine and CommandLine, and by starting the built programs as child processes. Each
 * child gets the system environment with the language and display variables removed, LANG set and
 * the Qt platform forced, so each test fixes the output language and shows that no window system
 * is needed. KestroCopy and the language cases copy a binary into a temporary folder and write
 * config.ini beside it, the only settings file that copy can find. The pause tests start kestro
 * through setpriv as the fake system's user 4242, which needs root.
 */
#include <core/language/Language.h>
#include <core/commandline/CommandLine.h>
#include <support/FakeCgroupTree.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Every case is parsed in this process; nothing is started.
TEST(CommandLine, KestroAnswersHelpVersionAndMistakesAndRunsOtherwise)
{
    // standardOutputHolds is matched as a substring and standardError must match exactly;
    // minimized is checked only for cases that do not exit.
    struct Case {
        QStringList arguments;
        bool exitNow;
        int exitCode;
        const char* standardOutputHolds;
        QString standardError;
        bool minimized;
    };
    // Each mistake's standard error ends with this line, so the expected errors are built as
    // message plus hint.
    const QString hint = QStringLiteral("Try 'kestro --help' for more information.\n");
    // Exit code 2 marks a command line kestro does not take; help and version exit at once with 0,
    // and an accepted run does not exit. -platform is Qt's own option and is taken with its value.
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
        // A negative count reads to the parser as an option named "3".
        {{"--top", "-3"},
         true,
         2,
         "",
         QStringLiteral("kestro: --top takes a count of applications greater than 0, not '-3'.\n") + hint,
         false},
        {{"--json"}, true, 2, "", QStringLiteral("kestro: --json goes with --top, --watch or --history.\n") + hint, false},
        {{"--history"}, false, 0, "", {}, false},
        {{"--history", "--json"}, false, 0, "", {}, false},
        {{"--history", "--csv"}, false, 0, "", {}, false},
        {{"--csv"}, true, 2, "", QStringLiteral("kestro: --csv goes with --history.\n") + hint, false},
        {{"--top", "--csv"}, true, 2, "", QStringLiteral("kestro: --csv goes with --history.\n") + hint, false},
        {{"--history", "--json", "--csv"},
         true,
         2,
         "",
         QStringLiteral("kestro: --history opens no window and frees nothing: it goes alone, or with --json or "
                        "--csv.\n")
             + hint,
         false},
        {{"--history", "--top"},
         true,
         2,
         "",
         QStringLiteral("kestro: --history opens no window and frees nothing: it goes alone, or with --json or "
                        "--csv.\n")
             + hint,
         false},
        {{"--pause", "firefox", "--history"},
         true,
         2,
         "",
         QStringLiteral("kestro: --pause and --resume go alone and name an application.\n") + hint,
         false},
        {{"--top", "--minimized"},
         true,
         2,
         "",
         QStringLiteral("kestro: --top opens no window and frees nothing: it goes alone, or with --json.\n") + hint,
         false},
    };
    // The expected texts are English, so English is selected before any parse.
    Language::use(Language::kEnglishKey);
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(u' ').toStdString();
        // A fresh parser for each case, so options set by one case cannot carry into the next.
        KestroCommandLine commandLine;
        // The first element stands for the program path, as in argv; only what follows is parsed
        // as options.
        const CommandLine::Outcome outcome =
            commandLine.parse(QStringList{QStringLiteral("/usr/bin/kestro")} + c.arguments);
        EXPECT_EQ(outcome.exitNow, c.exitNow) << what;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << what;
        EXPECT_TRUE(outcome.standardOutput.contains(QString::fromUtf8(c.standardOutputHolds))) << what;
        EXPECT_EQ(outcome.standardError, c.standardError) << what;
        // Standard output may hold '<' only inside <APP_ID>: the check removes that token and
        // expects no other '<'.
        EXPECT_FALSE(QString(outcome.standardOutput).remove(QStringLiteral("<APP_ID>")).contains(u'<'))
            << what << ": " << outcome.standardOutput.toStdString();
        if (!outcome.exitNow) {
            EXPECT_EQ(commandLine.isSet(commandLine.minimized), c.minimized) << what;
            if (commandLine.isSet(commandLine.top)) {
                // Without a count --top gives 10; the only accepted case with a count gives 5, so
                // whether "5" appears picks the expected value.
                EXPECT_EQ(commandLine.topCount(), c.arguments.contains(QStringLiteral("5")) ? 5 : 10) << what;
            }
        }
    }
    // A parser that parsed nothing still gives the help text: Qt's -platform is accepted above but
    // must not be listed here.
    KestroCommandLine commandLine;
    EXPECT_FALSE(commandLine.helpText().contains(QStringLiteral("platform")))
        << "Qt's own option is not Kestro's to explain";
}

TEST(CommandLine, PositionalArgumentsBeyondTheProgramsCountAreMistakes)
{
    // A bare CommandLine with one declared positional argument and a maximum of one: the first
    // file is kept, and a second is reported as unexpected with exit code 2.
    Language::use(Language::kEnglishKey);
    CommandLine commandLine(QStringLiteral("kestro-designer"), QStringLiteral("1"), QStringLiteral("Restyles."));
    commandLine.parser().addPositionalArgument(QStringLiteral("form"), QStringLiteral("The form."));
    commandLine.setMaximumPositionalArguments(1);
    EXPECT_FALSE(commandLine.parse({QStringLiteral("kestro-designer"), QStringLiteral("a.kfm")}).exitNow);
    EXPECT_EQ(commandLine.positionalArguments(), QStringList{QStringLiteral("a.kfm")});
    // The same object parses again; the second parse must give its own error and not reuse the
    // first parse's outcome.
    const auto two =
        commandLine.parse({QStringLiteral("kestro-designer"), QStringLiteral("a.kfm"), QStringLiteral("b.kfm")});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.standardError.startsWith(QStringLiteral("kestro-designer: Unexpected argument 'b.kfm'.\n")));
}

// The real programs answer on a terminal with no display: were a window system
// needed, the xcb platform with no DISPLAY would make them fail.
TEST(CommandLine, TheProgramsAnswerWithoutADisplay)
{
    // Both display variables go and xcb is forced, so a program that needed a window system could
    // not start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(variable));
    // Language overrides are cleared and LANG set to C.UTF-8, so the English texts expected below
    // hold on any machine.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    struct Case {
        const char* program;
        const char* argument;
        int exitCode;
        const char* output;
    };
    // --top shows a reporting run, not only help and version, exiting 0 without a display; its
    // output starts with "Total ".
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
        // The binaries are run in place from the build folder, not copied.
        run.start(QStringLiteral(KESTRO_BINARY_DIR "/src/") + QString::fromLatin1(c.program),
                  {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(run.waitForFinished(30000)) << c.program << " " << c.argument;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << c.program << " " << c.argument;
        EXPECT_EQ(run.exitCode(), c.exitCode) << c.program << " " << c.argument;
        EXPECT_TRUE(run.readAllStandardOutput().contains(c.output)) << c.program << " " << c.argument;
        // For a mistake only the pointer to --help in standard error is checked, not the full
        // wording.
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.readAllStandardError().contains("--help")) << c.program << " " << c.argument;
        }
    }
}

namespace {

// Runs a copy of kestro in a folder of its own, so that the only settings file it
// can find is the one the test writes there.
class KestroCopy {
public:
    KestroCopy()
    {
        // folder_ is constructed before this body runs, so the copy lands in a fresh folder
        // removed with the object; copied() reports whether it worked.
        program_ = folder_.filePath(QStringLiteral("kestro"));
        copied_ = QFile::copy(QStringLiteral(KESTRO_BINARY_DIR "/src/kestro"), program_);
    }
    bool copied() const { return copied_; }
    void writeSettings(const QByteArray& bytes)
    {
        QFile file(folder_.filePath(QStringLiteral("config.ini")));
        // ASSERT_TRUE in a void member stops only this function on failure; the test goes on and
        // fails on its own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // For the cases with no settings file; removing a file that is already absent leaves nothing
    // to undo.
    void removeSettings() { QFile::remove(folder_.filePath(QStringLiteral("config.ini"))); }

    // Standard output of kestro with arguments, under the system language lang.
    QString run(const QStringList& arguments, const QString& lang, int* exitCode = nullptr)
    {
        // Display variables and language overrides are removed, so only LANG decides the system
        // language.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("LANG"), lang);
        // A platform that does not exist: only the paths of kestro that open no window can give
        // output.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        QProcess kestro;
        kestro.setProcessEnvironment(environment);
        kestro.start(program_, arguments);
        // A child still running after a minute gives a marker text instead of output, which then
        // fails the caller's comparison.
        if (!kestro.waitForFinished(60000))
            return QStringLiteral("(did not finish)");
        if (exitCode)
            *exitCode = kestro.exitCode();
        // Standard output and error are joined, output first, so callers match a message whichever
        // stream it went to.
        return QString::fromUtf8(kestro.readAllStandardOutput() + kestro.readAllStandardError());
    }

private:
    QTemporaryDir folder_;
    QString program_;
    bool copied_ = false;
};

} // namespace

// The command line speaks the interface language chosen in the settings file, and
// without one the system's: Spanish on a Spanish system, English otherwise.
TEST(CommandLine, KestroSpeaksTheChosenLanguageElseTheSystems)
{
    // One copy serves every case; each case writes or removes config.ini before running, so no
    // settings carry over.
    KestroCopy kestro;
    ASSERT_TRUE(kestro.copied());
    const QString english = QStringLiteral("Usage: kestro [options]");
    const QString spanish = QStringLiteral("Uso: kestro [opciones]");
    // In the settings text the third CRLF-separated line names the interface language, and it wins
    // over LANG in both directions; answer refers to one of the two strings above, which outlive
    // the array.
    const struct {
        const char* settings; // nullptr: no settings file
        const char* lang;
        const QString& answer;
    } cases[] = {
        {nullptr, "en_US.UTF-8", english},
        {nullptr, "C", english},
        {nullptr, "fr_FR.UTF-8", english},
        {nullptr, "es_ES.UTF-8", spanish},
        {nullptr, "es_MX.UTF-8", spanish},
        {"0\r\n0\r\nenglish\r\n", "es_ES.UTF-8", english},
        {"0\r\n0\r\nspanish\r\n", "en_US.UTF-8", spanish},
        // A damaged file gives the Spanish of the windows, whatever the system speaks.
        {"x\r\n", "en_US.UTF-8", spanish},
    };
    for (const auto& c : cases) {
        if (c.settings)
            kestro.writeSettings(c.settings);
        else
            kestro.removeSettings();
        // Only the start of the help is compared: the usage line is where the two languages
        // differ.
        const QString help = kestro.run({QStringLiteral("--help")}, QString::fromLatin1(c.lang));
        EXPECT_TRUE(help.startsWith(c.answer))
            << (c.settings ? c.settings : "no settings") << ", LANG=" << c.lang << ": " << help.toStdString();
    }
}

// On an English system with no settings file, kestro --optimise says in plain
// English what it did; the kernel's side of it comes only with --verbose.
TEST(CommandLine, OptimiseSpeaksPlainEnglishAndTheDetailOnlyWhenAskedFor)
{
    KestroCopy kestro;
    ASSERT_TRUE(kestro.copied());
    int status = -1;
    // status receives the child's exit code: 0 when memory was freed, 1 when nothing could be.
    const QString plain = kestro.run({QStringLiteral("--optimise")}, QStringLiteral("en_US.UTF-8"), &status);
    // What can be freed depends on the machine, so either opening is accepted; the plain form must
    // not mention cgroups.
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Freed "))
                || plain.startsWith(QStringLiteral("Nothing could be freed: ")))
        << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("cgroup"), Qt::CaseInsensitive)) << plain.toStdString();
    // Exactly one newline: the plain report is a single terminated line.
    EXPECT_EQ(plain.count(QLatin1Char('\n')), 1) << plain.toStdString();
    EXPECT_EQ(status, plain.startsWith(QStringLiteral("Freed ")) ? 0 : 1) << plain.toStdString();

    // --verbose adds the kernel figures, so MemAvailable must appear, and a run that freed nothing
    // must also give a reason line.
    const QString verbose =
        kestro.run({QStringLiteral("--optimise"), QStringLiteral("--verbose")}, QStringLiteral("en_US.UTF-8"));
    EXPECT_TRUE(verbose.contains(QStringLiteral("MemAvailable"))) << verbose.toStdString();
    if (verbose.startsWith(QStringLiteral("Nothing could be freed: "))) {
        EXPECT_TRUE(verbose.contains(QStringLiteral("\nReason: "))) << verbose.toStdString();
    }
}

namespace {

// The environment of a kestro started by a test: English, no display, meminfo from
// root (where not empty).
QProcessEnvironment commandEnvironment(const QString& root = {})
{
    // English and no window system, as for KestroCopy::run, but the binary is run where it was
    // built.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    // Only a non-empty root sets KESTRO_PROC_ROOT; with the default argument the variable stays
    // absent.
    if (!root.isEmpty())
        environment.insert(QStringLiteral("KESTRO_PROC_ROOT"), root);
    return environment;
}

// Path of the built kestro that the later tests run in place.
const QString kKestro = QStringLiteral(KESTRO_BINARY_DIR "/src/kestro");

} // namespace

// kestro --watch | head -n 1: head takes the first line, the one kestro prints at
// once, and goes; with plenty of memory kestro has nothing more to print for as long
// as memory stays plentiful, and still ends, by itself and without a signal.
TEST(CommandLine, WatchSaysWhatItWatchesAndEndsWhenItsReaderGoes)
{
    // A fake proc/meminfo: 8388608 kB is 8192 MB, shown as 8.0 GB, and 6291456 kB available is
    // 6144 MB, shown as 6.0 GB, the figures the first line must report.
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("proc")));
    QFile meminfo(root.filePath(QStringLiteral("proc/meminfo")));
    ASSERT_TRUE(meminfo.open(QIODevice::WriteOnly));
    meminfo.write("MemTotal: 8388608 kB\nMemFree: 4194304 kB\nMemAvailable: 6291456 kB\n");
    meminfo.close();

    QProcess pipeline;
    // Pointing kestro at the fake root keeps the test independent of the real machine's memory.
    pipeline.setProcessEnvironment(commandEnvironment(root.path()));
    // bash receives the kestro path as $0; pipefail lets a failing kestro, or timeout's status 124
    // after 60 seconds, become the pipeline's status even though head succeeds.
    pipeline.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("set -o pipefail; timeout 60 \"$0\" --watch | head -n 1"), kKestro});
    // timeout ends a kestro that would not end by itself, so that none is left behind.
    ASSERT_TRUE(pipeline.waitForFinished(90000)) << "kestro --watch went on after its reader went";
    EXPECT_EQ(pipeline.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pipeline.exitCode(), 0) << "124: kestro --watch went on after its reader went; "
                                      << pipeline.readAllStandardError().toStdString();
    // Exactly one line is expected: head keeps the first and closes the pipe, and kestro must then
    // end by itself.
    EXPECT_EQ(QString::fromUtf8(pipeline.readAllStandardOutput()),
              QStringLiteral("Watching memory: 6.0 GB available of 8.0 GB (the kernel gives no pressure figures). "
                             "A warning comes when, for 10 s, less than 410 MB is available.\n"));
}

// An id no application has: one plain line that says where the ids are, no report.
TEST(CommandLine, OptimisingAnApplicationThatDoesNotRunSaysHowToListThem)
{
    // No proc root: the lookup runs on the real system, with an id chosen to match no running
    // application.
    QProcess kestro;
    kestro.setProcessEnvironment(commandEnvironment());
    kestro.start(kKestro, {QStringLiteral("--optimise"), QStringLiteral("--app"), QStringLiteral("no.such.app")});
    ASSERT_TRUE(kestro.waitForFinished(60000));
    // Exit code 1, not 2: the command line is well formed and the request is refused.
    EXPECT_EQ(kestro.exitCode(), 1);
    // Output and error are joined, so the single line may come on either stream.
    EXPECT_EQ(QString::fromUtf8(kestro.readAllStandardOutput() + kestro.readAllStandardError()),
              QStringLiteral("No running application has the id no.such.app. 'kestro --top' lists the running "
                             "applications and their ids.\n"));
}

// What a user typed reaches the terminal escaped too: a mistyped option holding a
// terminal's title sequence comes back as one inert line.
TEST(CommandLine, MistakesAreQuotedEscaped)
{
    QProcess kestro;
    kestro.setProcessEnvironment(commandEnvironment());
    // The option text holds an escape character, a BEL and a newline; the expected error shows the
    // first two as \x1b and \x07 and the newline as a space, keeping the message on one line.
    kestro.start(kKestro, {QStringLiteral("--x\x1b]0;owned\x07\nsecond")});
    ASSERT_TRUE(kestro.waitForFinished(60000));
    // An unknown option, so exit code 2 and the usual help hint after the quoted text.
    EXPECT_EQ(kestro.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(kestro.readAllStandardError()),
              QStringLiteral("kestro: Unknown option 'x\\x1b]0;owned\\x07 second'.\n"
                             "Try 'kestro --help' for more information.\n"));
}

namespace {
// Runs kestro with arguments on the fake machine under root, as the fake tree's user
// (4242) where the test runs as root: Kestro never pauses a unit for root.
struct PauseRun {
    // Both streams are kept apart here, unlike KestroCopy::run, because the pause tests check
    // which stream each message goes to.
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};
// Kestro run as the fake tree's user (which, like giving the tree's files to that
// user, takes root).
PauseRun runPause(const QString& root, const QStringList& arguments)
{
    QProcess kestro;
    kestro.setProcessEnvironment(commandEnvironment(root));
    // setpriv sets the real and effective user and group to 4242 and clears supplementary groups
    // before starting kestro, so kestro runs as the fake tree's user and not as root.
    kestro.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=4242"), QStringLiteral("--regid=4242"),
                                                        QStringLiteral("--clear-groups"), kKestro}
                                                + arguments);
    // EXPECT rather than ASSERT: a helper returning a value cannot use fatal assertions, so a
    // timeout is reported and whatever output there is still comes back.
    EXPECT_TRUE(kestro.waitForFinished(60000));
    return {kestro.exitCode(), QString::fromUtf8(kestro.readAllStandardOutput()),
            QString::fromUtf8(kestro.readAllStandardError())};
}
} // namespace

// kestro --pause and --resume: 0 when done, 1 refused with the reason, 2 for a
// command line they do not take; on a machine without cgroup v2 they say so.
TEST(CommandLine, PauseAndResumeSayWhatTheyDidOrWhyNot)
{
    support::FakeSystem system;
    // The fake root is opened to mode 0755 so that user 4242 can read and search it.
    ASSERT_EQ(::chmod(QFile::encodeName(system.root()).constData(), 0755), 0);
    const QString editor = QStringLiteral("app.slice/app-gnome-org.example.Editor-41.scope");
    system.userCgroup(QStringLiteral("app.slice"), 1);
    system.userUnit(editor);
    // A scope outside the user's own units whose freeze file starts at 0; kestro must refuse it as
    // another user's.
    const QString roots = support::kUserService + QStringLiteral("/app.slice/app-org.example.Root-5.scope");
    system.cgroup(roots, 0, 1);
    system.freezer(roots, 0);
    // Reads cgroup.freeze back trimmed, or an empty value when the file cannot be opened, so a
    // missing file fails the equality checks.
    const auto freeze = [&](const QString& cgroup) {
        QFile file(system.cgroupFile(cgroup, "cgroup.freeze"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    // The editor's cgroup path inside the fake tree, the one whose freeze file pause and resume
    // must change.
    const QString editorPath = support::kUserService + QLatin1Char('/') + editor;

    // Pause then resume must write 1 then 0 to the editor's cgroup.freeze, and each says so on
    // standard output with exit code 0.
    PauseRun run = runPause(system.root(), {QStringLiteral("--pause"), QStringLiteral("org.example.Editor")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardOutput, QStringLiteral("Paused org.example.Editor: its processes stay where they are, "
                                                 "stopped, until 'kestro --resume org.example.Editor'.\n"));
    EXPECT_EQ(freeze(editorPath), "1");
    run = runPause(system.root(), {QStringLiteral("--resume"), QStringLiteral("org.example.Editor")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardOutput, QStringLiteral("Resumed org.example.Editor.\n"));
    EXPECT_EQ(freeze(editorPath), "0");

    // A refusal exits 1, explains itself on standard error and leaves the freeze file at 0.
    run = runPause(system.root(), {QStringLiteral("--pause"), QStringLiteral("org.example.Root")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError,
              QStringLiteral("kestro: org.example.Root cannot be paused: This application belongs to another user.\n"));
    EXPECT_EQ(freeze(roots), "0");
    // An id that climbs out of the slice with .. is refused, with nothing on standard output.
    run = runPause(system.root(), {QStringLiteral("--pause"), QStringLiteral("../../app.slice")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardOutput.isEmpty());

    // Wrong shapes: no id, --pause with --top, and --pause with --resume; each is a command-line
    // mistake.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("--pause")},
          QStringList{QStringLiteral("--pause"), QStringLiteral("x"), QStringLiteral("--top")},
          QStringList{QStringLiteral("--pause"), QStringLiteral("x"), QStringLiteral("--resume"),
                      QStringLiteral("x")}}) {
        run = runPause(system.root(), wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong.join(QLatin1Char(' ')).toStdString();
    }

    // cgroup v1: no unified hierarchy, so nothing to pause, and it says so.
    system.write(QStringLiteral("proc/self/cgroup"), "4:memory:/user/4242.user\n");
    // With proc/self/cgroup rewritten to a v1 line, the same pause is refused with the explanation
    // that the system cannot pause, and the editor stays unfrozen.
    run = runPause(system.root(), {QStringLiteral("--pause"), QStringLiteral("org.example.Editor")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.startsWith(
        QStringLiteral("kestro: org.example.Editor cannot be paused: This system cannot pause an application")))
        << run.standardError.toStdString();
    EXPECT_EQ(freeze(editorPath), "0");
}

// kestro-designer and kestro-theme speak the language Kestro's settings file names
// (else the system's), as kestro does.
TEST(CommandLine, TheDesignerAndTheThemeToolSpeakTheChosenLanguage)
{
    // Both tools are copied into one temporary folder so that the config.ini written there is the
    // settings file they read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* program : {"kestro-designer", "kestro-theme"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRO_BINARY_DIR "/src/") + QString::fromLatin1(program),
                                folder.filePath(QString::fromLatin1(program))));
    // The same environment as KestroCopy::run but with LANG fixed to C.UTF-8, so only the settings
    // file can choose Spanish.
    const auto run = [&](const char* program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(folder.filePath(QString::fromLatin1(program)), arguments);
        if (!process.waitForFinished(60000))
            return QStringLiteral("(did not finish)");
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    const struct {
        const char* settings;
        const char* designerHelp;
        const char* designerMistake;
        const char* themeMistake;
    } cases[] = {
        {"0\r\n0\r\nspanish\r\n", "Uso: kestro-designer [opciones] [form]",
         "kestro-designer: Opción desconocida 'bogus'.", "Pruebe 'kestro-theme --help' para más información."},
        {"0\r\n0\r\nenglish\r\n", "Usage: kestro-designer [options] [form]", "kestro-designer: Unknown option 'bogus'.",
         "Try 'kestro-theme --help' for more information."},
    };
    for (const auto& c : cases) {
        QFile settings(folder.filePath(QStringLiteral("config.ini")));
        // Truncate replaces the previous case's settings instead of leaving bytes of a longer file
        // behind.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(c.settings);
        settings.close();
        // Help and a mistake are both checked for the designer, so the chosen language reaches the
        // usage text and the error text alike.
        const QString help = run("kestro-designer", {QStringLiteral("--help")});
        EXPECT_TRUE(help.startsWith(QString::fromUtf8(c.designerHelp))) << c.settings << help.toStdString();
        const QString mistake = run("kestro-designer", {QStringLiteral("--bogus")});
        EXPECT_TRUE(mistake.startsWith(QString::fromUtf8(c.designerMistake))) << c.settings << mistake.toStdString();
        // For kestro-theme only the hint line is compared, anywhere in the output, not the message
        // before it.
        const QString theme = run("kestro-theme", {QStringLiteral("--bogus")});
        EXPECT_TRUE(theme.contains(QString::fromUtf8(c.themeMistake))) << c.settings << theme.toStdString();
    }
}
