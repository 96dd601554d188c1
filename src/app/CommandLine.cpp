/*
 * Wraps QCommandLineParser in a parse step that returns an Outcome instead of exiting. The Outcome
 * holds a flag set for help, version and errors, an exit code, and the texts for standard output
 * and error, which print writes out. The base class adds help and version, caps the positional
 * arguments and asks conflict() for a reason to refuse. KestroCommandLine adds its options and the
 * rules between them. Usage errors come back as one line that names the program, followed by a
 * pointer to --help.
 */
#include "CommandLine.h"

#include <cstdio>

CommandLine::CommandLine(const QString& program, const QString& version, const QString& description)
    : program_(program)
    , version_(version)
    , help_({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."))
    , versionOption_({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit."))
{
    parser_.setApplicationDescription(description);
    // "-platform xcb" is one option, as Qt's own options are written.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(help_);
    parser_.addOption(versionOption_);
}

CommandLine::Outcome CommandLine::parse(const QStringList& arguments)
{
    // Unknown options fail here, before help is looked at, so "kestro --bogus --help" is a usage
    // error.
    if (!parser_.parse(arguments))
        return usageError(parser_.errorText());
    // Help is checked before version, so when both are given, help wins.
    if (parser_.isSet(help_))
        return {true, 0, helpText(), QString()};
    if (parser_.isSet(versionOption_))
        return {true, 0, QStringLiteral("%1 %2\n").arg(program_, version_), QString()};
    const QStringList positional = parser_.positionalArguments();
    // Surplus positional arguments are checked before conflict(). With a maximum of 1, "kestro
    // --top 5 7" names '7' as unexpected.
    if (positional.size() > maximumPositional_)
        return usageError(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(maximumPositional_)));
    if (const QString reason = conflict(); !reason.isEmpty())
        return usageError(reason);
    return {};
}

QString CommandLine::helpText() const
{
    // The parser names the program after the application object, or with a
    // placeholder before there is one; the usage line names it as it is installed.
    QString text = parser_.helpText();
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage)) {
        // The name ends at the first space after "Usage: ". For example, "Usage: ./a.out
        // [options]" becomes "Usage: kestro [options]". With no space, the text is left as it is.
        const qsizetype nameEnd = text.indexOf(QLatin1Char(' '), usage.size());
        if (nameEnd > 0)
            text.replace(usage.size(), nameEnd - usage.size(), program_);
    }
    return text;
}

CommandLine::Outcome CommandLine::usageError(const QString& reason) const
{
    // Parser errors can span lines, so newlines become spaces and the reason stays on the first
    // line of standard error.
    const QString oneLine = QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    // The reason goes to standard error with the exit code kUsageError, and standard output stays
    // empty.
    return {true, kUsageError, QString(),
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program_, oneLine)};
}

void CommandLine::print(const Outcome& outcome)
{
    if (!outcome.standardOutput.isEmpty()) {
        std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
        // Flushing stdout makes its text appear before anything written to stderr after it.
        std::fflush(stdout);
    }
    if (!outcome.standardError.isEmpty())
        std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
}

QStringList CommandLine::argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] is kept, because QCommandLineParser::parse takes the first argument as the program
    // name.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

namespace {
QCommandLineOption hidden(QCommandLineOption option)
{
    // The option is still accepted but is left out of the --help text.
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}
} // namespace

KestroCommandLine::KestroCommandLine()
    : CommandLine(QStringLiteral("kestro"), QStringLiteral(KESTRO_VERSION),
                  QStringLiteral("Watches the machine's physical memory and frees it on demand or on a schedule."))
    , minimized(QStringLiteral("minimized"),
                QStringLiteral("Start hidden behind the notification-area icon (shown normally where the desktop "
                               "has no notification area)."))
    , optimise(QStringLiteral("optimise"),
               QStringLiteral("Free memory once, print what was freed, and exit. Needs no display."))
    , top(QStringLiteral("top"),
          QStringLiteral("Print the N largest applications (10 by default) and exit. Needs no display."))
    , json(QStringLiteral("json"), QStringLiteral("With --top, print one JSON object instead of a table; with "
                                                  "--watch, one JSON object a line."))
    , watch(QStringLiteral("watch"), QStringLiteral("Watch for low memory, print each warning as one line, and run "
                                                    "until interrupted. Needs no display."))
    , app(QStringLiteral("app"),
          QStringLiteral("With --optimise, free the memory of this application alone (its id as --top lists it)."),
          QStringLiteral("APP_ID"))
    , platform(hidden(QCommandLineOption(QStringLiteral("platform"), QStringLiteral("Qt's display platform."),
                                         QStringLiteral("name"))))
{
    parser().addOption(minimized);
    parser().addOption(optimise);
    parser().addOption(top);
    parser().addOption(json);
    parser().addOption(watch);
    parser().addOption(app);
    parser().addOption(platform);
    parser().addPositionalArgument(QStringLiteral("N"), QStringLiteral("With --top, how many applications."),
                                   QStringLiteral("[N]"));
    // N goes with --top alone; conflict() refuses it elsewhere.
    setMaximumPositionalArguments(1);
}

int KestroCommandLine::topCount() const
{
    const QStringList positional = positionalArguments();
    // A non-number gives 0 from toInt here. For example, "kestro --top" gives 10 and "--top 3"
    // gives 3.
    return positional.isEmpty() ? 10 : positional.first().toInt();
}

QString KestroCommandLine::conflict() const
{
    // The checks run in order and the first reason found is the one reported.
    if (isSet(optimise) && isSet(minimized))
        return QStringLiteral("--optimise opens no window, so --minimized cannot go with it.");
    const QStringList positional = positionalArguments();
    if (!isSet(top) && !positional.isEmpty())
        return QStringLiteral("Unexpected argument '%1'.").arg(positional.first());
    if (isSet(top)) {
        bool number = false;
        // "3x" fails with number false, while "0" and "-2" parse but are not above 0, so all three
        // are refused.
        if (!positional.isEmpty() && (positional.first().toInt(&number) <= 0 || !number))
            return QStringLiteral("--top takes a count of applications greater than 0, not '%1'.")
                .arg(positional.first());
        if (isSet(optimise) || isSet(minimized))
            return QStringLiteral("--top opens no window and frees nothing: it goes alone, or with --json.");
    }
    if (isSet(watch) && (isSet(top) || isSet(optimise) || isSet(minimized)))
        return QStringLiteral("--watch opens no window and frees nothing: it goes alone, or with --json.");
    if (isSet(json) && !isSet(top) && !isSet(watch))
        return QStringLiteral("--json goes with --top or --watch.");
    // --app needs --optimise and a value that is not empty, so "--app=" is refused as well.
    if (isSet(app) && (!isSet(optimise) || value(app).isEmpty()))
        return QStringLiteral("--app goes with --optimise and names an application.");
    // An empty reason means no conflict, and only then does parse() return the default Outcome.
    return QString();
}
