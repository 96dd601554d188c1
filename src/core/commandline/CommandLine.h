#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// A program's command line, read before any window or display exists, so that
// --help, --version and a mistyped option answer on a terminal with no desktop.
// Each program adds its own options and arguments to parser() before parse().
class CommandLine {
public:
    // What parse() decided: run on, or end at once with exitCode after the texts
    // have been printed (print() does that).
    struct Outcome {
        bool exitNow = false;
        int exitCode = 0;
        QString standardOutput;
        QString standardError;
    };

    // Exit code of a command line the program does not understand.
    static constexpr int kUsageError = 2;

    // program: the name the usage line and the messages show ("kestro"). The texts
    // speak the language in use (Language::use()), the parser's own words too.
    CommandLine(const QString& program, const QString& version, const QString& description);
    virtual ~CommandLine() = default;

    QCommandLineParser& parser() { return parser_; }
    // How many positional arguments the program takes; more is a usage error.
    void setMaximumPositionalArguments(int count) { maximumPositional_ = count; }

    // arguments[0] is the program as started, as in argv.
    Outcome parse(const QStringList& arguments);

    bool isSet(const QCommandLineOption& option) const { return parser_.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser_.value(option); }
    QStringList positionalArguments() const { return parser_.positionalArguments(); }

    QString helpText() const;
    // One of the command line's texts in its language (context "CommandLine").
    QString say(const char* source) const;

    // Writes the outcome's texts to standard output and standard error.
    static void print(const Outcome& outcome);
    static QStringList argumentsOf(int argc, char** argv);

protected:
    // Options a program does not take together: the reason, or empty when the
    // parsed options go together.
    virtual QString conflict() const { return QString(); }
    // A mistake in the arguments (arguments[0] the program) that the parser would
    // misname: the reason, or empty.
    virtual QString argumentProblem(const QStringList& arguments) const
    {
        Q_UNUSED(arguments);
        return QString();
    }

private:
    Outcome usageError(const QString& reason) const;
    QString parserError() const;

    QString program_;
    QString version_;
    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption versionOption_;
    int maximumPositional_ = 0;
};

// Kestro's own command line. A plain start takes no argument.
class KestroCommandLine : public CommandLine {
public:
    KestroCommandLine();

    // Start hidden behind the notification-area icon (shown normally where there is
    // no notification area).
    const QCommandLineOption minimized;
    // Optimise once, print the report and end; needs no display.
    const QCommandLineOption optimise;
    // With --optimise: the technical account of what the kernel was asked and did.
    const QCommandLineOption verbose;
    // Print the largest applications ([N] of them, 10 by default) and end; needs no display.
    const QCommandLineOption top;
    // With --top: one JSON object instead of a table; with --watch, one per warning;
    // with --history, the day as one JSON object.
    const QCommandLineOption json;
    // Print the kept day's history and end; needs no display, nor a running Kestro.
    const QCommandLineOption history;
    // With --history: comma-separated values instead of a table.
    const QCommandLineOption csv;
    // Watch for low memory with no display, printing each warning, until interrupted.
    const QCommandLineOption watch;
    // With --optimise: free the memory of this application alone (its id as --top lists it).
    const QCommandLineOption app;
    // Pause (or resume) this application's units and end; needs no display.
    const QCommandLineOption pause;
    const QCommandLineOption resume;
    // The count --top was given, or its default; valid after a parse without conflict.
    int topCount() const;
    // Qt's own choice of display platform, handed on to Qt untouched.
    const QCommandLineOption platform;

protected:
    QString conflict() const override;
    QString argumentProblem(const QStringList& arguments) const override;

private:
    QString topCountProblem(const QString& count) const;
};
