/*
 * Turns the program's arguments into an Outcome: whether to stop, the exit code, and the text for
 * standard output and standard error. CommandLine owns the QCommandLineParser and its help and
 * version options. parse first checks for arguments the parser would misread, then parses, answers
 * --help and --version, caps the positional arguments and asks conflict() for combinations it
 * refuses; every refusal becomes a usage error. KestroCommandLine adds the program's own options
 * and supplies argumentProblem, conflict and the count for --top. All texts go through Language in
 * the CommandLine context, so options and errors appear in the interface language.
 */
#include "CommandLine.h"

#include "core/language/Language.h"

#include "platform/os/EscapedText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

// help_ and versionOption_ are built in the initializer list. say() can be called there because it
// only asks Language::text and reads no member.
CommandLine::CommandLine(const QString& program, const QString& version, const QString& description)
    : program_(program)
    , version_(version)
    , help_({QStringLiteral("h"), QStringLiteral("help")},
            say(QT_TRANSLATE_NOOP("CommandLine", "Show this help and exit.")))
    , versionOption_({QStringLiteral("v"), QStringLiteral("version")},
                     say(QT_TRANSLATE_NOOP("CommandLine", "Show the version and exit.")))
{
    parser_.setApplicationDescription(description);
    // "-platform xcb" is one option, as Qt's own options are written.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(help_);
    parser_.addOption(versionOption_);
}

CommandLine::Outcome CommandLine::parse(const QStringList& arguments)
{
    // These checks look at the raw list before the parser does, so the parser's own error about an
    // unknown option never takes the place of the clearer reason.
    if (const QString reason = argumentProblem(arguments); !reason.isEmpty())
        return usageError(reason);
    if (!parser_.parse(arguments))
        return usageError(parserError());
    // --help and --version are answered right after a successful parse, before the positional cap
    // and conflict(). Either one stops with exit code 0 and text for standard output, even when
    // other options clash.
    if (parser_.isSet(help_))
        return {true, 0, helpText(), QString()};
    if (parser_.isSet(versionOption_))
        return {true, 0, QStringLiteral("%1 %2\n").arg(program_, version_), QString()};
    const QStringList positional = parser_.positionalArguments();
    // maximumPositional_ is a count, so the first argument over it sits at that index. For
    // example, with a maximum of 1, "kestro --top 5 6" is refused and "6" is named.
    if (positional.size() > maximumPositional_)
        return usageError(
            say(QT_TRANSLATE_NOOP("CommandLine", "Unexpected argument '%1'.")).arg(positional.at(maximumPositional_)));
    if (const QString reason = conflict(); !reason.isEmpty())
        return usageError(reason);
    return {};
}

QString CommandLine::say(const char* source) const
{
    return Language::text("CommandLine", source);
}

QString CommandLine::helpText() const
{
    // The parser names the program after the application object's first argument, or
    // with a placeholder before there is one; the usage line names it as installed.
    QString text = parser_.helpText();
    const QString started = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                         : QStringLiteral("<executable_name>");
    const qsizetype at = started.isEmpty() ? -1 : text.indexOf(started);
    // Only a match on the first line, the usage line, is replaced. For example, started as
    // "./build/kestro", "Usage: ./build/kestro [options]" becomes "Usage: " followed by program_.
    // With no newline, indexOf gives -1 and nothing is replaced.
    if (at >= 0 && at < text.indexOf(QLatin1Char('\n')))
        text.replace(at, started.size(), program_);
    return text;
}

namespace {
// The parser's own texts (its context is Qt's), worded as the rest of our command
// line words them: our translator is asked before Qt's, so these read as ours.
[[maybe_unused]] constexpr const char* kParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "[options]"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
};
} // namespace

QString CommandLine::parserError() const
{
    return parser_.errorText();
}

CommandLine::Outcome CommandLine::usageError(const QString& reason) const
{
    // Parser errors may span several lines. They are joined, so the message reads "program:
    // reason" on a single line, with the hint on the next.
    const QString oneLine = QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    // Stops with kUsageError as the exit code, nothing on standard output, and the message on
    // standard error.
    return {true, kUsageError, QString(),
            say(QT_TRANSLATE_NOOP("CommandLine", "%1: %2\nTry '%1 --help' for more information.\n"))
                .arg(program_, oneLine)};
}

void CommandLine::print(const Outcome& outcome)
{
    if (!outcome.standardOutput.isEmpty()) {
        // Each text goes through escapedLines before it is encoded in the local 8-bit encoding.
        // Standard output is flushed so it appears before the error text, which C's standard error
        // writes unbuffered.
        std::fputs(platform::escapedLines(outcome.standardOutput).toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    if (!outcome.standardError.isEmpty())
        std::fputs(platform::escapedLines(outcome.standardError).toLocal8Bit().constData(), stderr);
}

QStringList CommandLine::argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    // Every argument, the program name included, is decoded with the local 8-bit encoding, the
    // same one print uses to encode.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

namespace {
QCommandLineOption hidden(QCommandLineOption option)
{
    // HiddenFromHelp keeps the option accepted by parse but leaves it out of helpText().
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}
} // namespace

KestroCommandLine::KestroCommandLine()
    : CommandLine(QStringLiteral("kestro"), QStringLiteral(KESTRO_VERSION),
                  Language::text("CommandLine",
                                 QT_TRANSLATE_NOOP("CommandLine", "Watches the machine's physical memory and frees it "
                                                                  "on demand or on a schedule.")))
    , minimized(QStringLiteral("minimized"),
                say(QT_TRANSLATE_NOOP("CommandLine", "Start hidden behind the notification-area icon (shown normally "
                                                     "where the desktop has no notification area).")))
    , optimise(
          QStringLiteral("optimise"),
          say(QT_TRANSLATE_NOOP("CommandLine", "Free memory once, print what was freed, and exit. Needs no display.")))
    , verbose(QStringLiteral("verbose"),
              say(QT_TRANSLATE_NOOP("CommandLine", "With --optimise: print the technical detail of what the kernel "
                                                   "was asked and what it did.")))
    , top(QStringLiteral("top"), say(QT_TRANSLATE_NOOP("CommandLine", "Print the N largest applications (10 by "
                                                                      "default) and exit. Needs no display.")))
    , json(QStringLiteral("json"),
           say(QT_TRANSLATE_NOOP("CommandLine", "With --top or --history, print one JSON object instead of a table; "
                                                "with --watch, one JSON object a line.")))
    , history(QStringLiteral("history"),
              say(QT_TRANSLATE_NOOP("CommandLine", "Print the memory of the last day as Kestro kept it, one line a "
                                                   "minute with the five largest applications, and exit. Needs no "
                                                   "display.")))
    , csv(QStringLiteral("csv"),
          say(QT_TRANSLATE_NOOP("CommandLine", "With --history, print comma-separated values instead of a table.")))
    , watch(QStringLiteral("watch"), say(QT_TRANSLATE_NOOP("CommandLine", "Watch for low memory, print each warning as "
                                                                          "one line, and run until interrupted. Needs "
                                                                          "no display.")))
    , app(QStringLiteral("app"),
          say(QT_TRANSLATE_NOOP("CommandLine", "With --optimise, free the memory of this application alone (its id as "
                                               "--top lists it).")),
          QStringLiteral("APP_ID"))
    , pause(QStringLiteral("pause"),
            say(QT_TRANSLATE_NOOP("CommandLine", "Pause this application (its id as --top lists it): its processes "
                                                 "stop where they are, nothing is killed. Needs no display.")),
            QStringLiteral("APP_ID"))
    , resume(QStringLiteral("resume"),
             say(QT_TRANSLATE_NOOP("CommandLine", "Resume an application paused before. Needs no display.")),
             QStringLiteral("APP_ID"))
    , platform(hidden(QCommandLineOption(QStringLiteral("platform"), QStringLiteral("Qt's display platform."),
                                         QStringLiteral("name"))))
{
    // Each option must be added before parse runs, or the parser reports it as unknown.
    parser().addOption(minimized);
    parser().addOption(optimise);
    parser().addOption(verbose);
    parser().addOption(top);
    parser().addOption(json);
    parser().addOption(history);
    parser().addOption(csv);
    parser().addOption(watch);
    parser().addOption(app);
    parser().addOption(pause);
    parser().addOption(resume);
    parser().addOption(platform);
    // The value name "[N]" is what the usage line shows for the positional argument.
    parser().addPositionalArgument(QStringLiteral("N"), say(QT_TRANSLATE_NOOP("CommandLine", "With --top, how many applications.")),
                                   QStringLiteral("[N]"));
    // N goes with --top alone; conflict() refuses it elsewhere.
    setMaximumPositionalArguments(1);
}

int KestroCommandLine::topCount() const
{
    const QStringList positional = positionalArguments();
    // With no N the count is 10. A non-number would give 0 here, but conflict() refuses such a
    // count before it is used.
    return positional.isEmpty() ? 10 : positional.first().toInt();
}

QString KestroCommandLine::topCountProblem(const QString& count) const
{
    return say(QT_TRANSLATE_NOOP("CommandLine", "--top takes a count of applications greater than 0, not '%1'."))
        .arg(count);
}

// "--top -3" reads to the parser as an option named "3": it is a count, and a wrong one.
QString KestroCommandLine::argumentProblem(const QStringList& arguments) const
{
    // The program name is dropped. The check runs only when --top or -top is present; -top counts
    // too because single-dash words parse as long options.
    const QStringList given = arguments.mid(1);
    if (!given.contains(QStringLiteral("--top")) && !given.contains(QStringLiteral("-top")))
        return QString();
    // Matches a dash followed by digits only. "-3" is refused here, while "-v" or "-3x" are left
    // for the parser to judge.
    static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9]+$"));
    for (const QString& argument : given) {
        // After "--" every argument is positional, so a "-3" placed there reaches conflict() as N,
        // and toInt refuses it there as a count of 0 or less.
        if (argument == QLatin1String("--"))
            break;
        if (negativeNumber.match(argument).hasMatch())
            return topCountProblem(argument);
    }
    return QString();
}

QString KestroCommandLine::conflict() const
{
    // --pause and --resume allow no other option, not even each other, and no N. Only --platform,
    // which is missing from this list, may go with them.
    if (isSet(pause) || isSet(resume)) {
        const bool alone = !(isSet(pause) && isSet(resume)) && !isSet(optimise) && !isSet(minimized) && !isSet(top)
                           && !isSet(watch) && !isSet(json) && !isSet(verbose) && !isSet(app) && !isSet(history)
                           && !isSet(csv) && positionalArguments().isEmpty();
        // value() reads whichever of the two is set; when both are set, alone is already false. An
        // empty value, as in "--pause=", is refused as well.
        if (!alone || value(isSet(pause) ? pause : resume).isEmpty())
            return say(QT_TRANSLATE_NOOP("CommandLine", "--pause and --resume go alone and name an application."));
    }
    if (isSet(optimise) && isSet(minimized))
        return say(QT_TRANSLATE_NOOP("CommandLine", "--optimise opens no window, so --minimized cannot go with it."));
    if (isSet(verbose) && !isSet(optimise))
        return say(QT_TRANSLATE_NOOP("CommandLine", "--verbose goes with --optimise only."));
    const QStringList positional = positionalArguments();
    // The only positional argument is --top's N. For example, "kestro 5" is refused here, and the
    // message names "5".
    if (!isSet(top) && !positional.isEmpty())
        return say(QT_TRANSLATE_NOOP("CommandLine", "Unexpected argument '%1'.")).arg(positional.first());
    if (isSet(top)) {
        bool number = false;
        // The ok flag catches text ("abc" gives 0 and false), and "<= 0" catches zero and
        // negatives, so "--top 0" and "--top x" are both refused with topCountProblem.
        if (!positional.isEmpty() && (positional.first().toInt(&number) <= 0 || !number))
            return topCountProblem(positional.first());
        if (isSet(optimise) || isSet(minimized))
            return say(
                QT_TRANSLATE_NOOP("CommandLine", "--top opens no window and frees nothing: it goes alone, or with --json."));
    }
    // --json is allowed with --watch; only the options that open a window or free memory, and
    // --top, are refused.
    if (isSet(watch) && (isSet(top) || isSet(optimise) || isSet(minimized)))
        return say(
            QT_TRANSLATE_NOOP("CommandLine", "--watch opens no window and frees nothing: it goes alone, or with --json."));
    // --json and --csv clash only here. --csv without --history is refused by the next rule, so
    // this message comes first when --history is present.
    if (isSet(history)
        && (isSet(top) || isSet(watch) || isSet(optimise) || isSet(minimized) || (isSet(json) && isSet(csv))))
        return say(QT_TRANSLATE_NOOP("CommandLine", "--history opens no window and frees nothing: it goes alone, or "
                                                    "with --json or --csv."));
    if (isSet(csv) && !isSet(history))
        return say(QT_TRANSLATE_NOOP("CommandLine", "--csv goes with --history."));
    // Comes after the --history rule, so --history with both --json and --csv gets the --history
    // message rather than this one.
    if (isSet(json) && !isSet(top) && !isSet(watch) && !isSet(history))
        return say(QT_TRANSLATE_NOOP("CommandLine", "--json goes with --top, --watch or --history."));
    // --app with --pause or --resume was already refused above. Here it needs --optimise and a
    // non-empty value, so "--optimise --app=" is refused.
    if (isSet(app) && (!isSet(optimise) || value(app).isEmpty()))
        return say(QT_TRANSLATE_NOOP("CommandLine", "--app goes with --optimise and names an application."));
    return QString();
}
