#include "core/commandline/CommandLine.h"
#include "platform/forms/Fonts.h"
#include "core/language/Language.h"
#include "MemoryOptimiser.h"
#include "OptimiseCommand.h"
#include "PausedApplications.h"
#include "ReclaimStage.h"
#include "SessionPlatform.h"
#include "SingleInstance.h"
#include "MeasurementLog.h"
#include "frmindex.h"

#include "core/applications/ApplicationList.h"
#include "core/applications/ApplicationPause.h"
#include "core/applications/ApplicationReclaim.h"
#include "core/watching/HistoryFile.h"
#include "core/watching/WatchingSession.h"
#include "details/HistoryCommand.h"
#include "details/TopCommand.h"
#include "details/WatchCommand.h"
#include "platform/os/Clock.h"
#include "platform/os/EscapedText.h"
#include "platform/os/MemoryStatus.h"
#include "platform/desktop/WebOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// kestro --optimise needs no display: a core application, no platform plugin.
int optimiseWithoutWindow(int argc, char** argv, bool verbose)
{
    QCoreApplication app(argc, argv);
    Language::use(Language::key());
    QTextStream out(stdout);
    // The same bounded pass as the window's button, with nothing to run between pairs.
    auto pass = [] { MemoryOptimiser(platform::systemAllocator(), platform::MemoryLimits()).run({}); };
    return OptimiseCommand::run(pass, ReclaimStage::runOnSystem, verbose, out);
}

// kestro --top needs no display either.
int topWithoutWindow(int argc, char** argv, int count, bool json)
{
    QCoreApplication app(argc, argv);
    Language::use(Language::key());
    QTextStream out(stdout);
    return TopCommand::run(count, json, out);
}

// kestro --watch [--json]: no display; runs until SIGINT or SIGTERM, then exits 0.
int watchWithoutWindow(int argc, char** argv, bool json)
{
    const int stopSignals = WatchCommand::takeStopSignals(); // before any thread starts
    QCoreApplication app(argc, argv);
    Language::use(Language::key());
    QTextStream out(stdout);
    return WatchCommand::run(stopSignals, json, out);
}

// kestro --history [--json | --csv]: the history file read and printed; no display.
int historyWithoutWindow(int argc, char** argv, HistoryCommand::Form form)
{
    QCoreApplication app(argc, argv);
    Language::use(Language::key());
    QTextStream out(stdout);
    QTextStream errorOut(stderr);
    return HistoryCommand::run(form, HistoryFile::path(), platform::secondsSinceEpoch(), out, errorOut);
}

// kestro --optimise --app APP_ID: the reclaim of that application's units alone.
int optimiseApplication(int argc, char** argv, const QString& appId, bool verbose)
{
    QCoreApplication app(argc, argv);
    Language::use(Language::key());
    QTextStream out(stdout);
    const ApplicationReclaim application(appId);
    const auto listedIds = [] {
        QStringList ids;
        for (const ApplicationUsage& usage : ApplicationList::forThisUser().read())
            ids << usage.id;
        return ids;
    };
    return OptimiseCommand::runApplication(application, appId, listedIds, verbose, out);
}

// kestro --pause APP_ID / --resume APP_ID: that application's units frozen or thawed.
int pauseApplication(int argc, char** argv, const QString& appId, bool pause)
{
    QCoreApplication app(argc, argv);
    Language::use(Language::key());
    QTextStream out(stdout);
    QTextStream errorOut(stderr);
    const ApplicationPause application(WatchCommand::kernelRoot(), ::getuid(), appId);
    return OptimiseCommand::runPause(application, appId, pause, out, errorOut);
}

// What the command line asked for, read with a core application of its own (a
// translator needs one) before the window's exists: --help, --version and a wrong
// option need no display.
struct Request {
    std::optional<int> exitCode; // the command line has been answered
    bool minimized = false;
    bool optimise = false;
    bool verbose = false;
    bool top = false;
    bool watch = false;
    bool json = false;
    bool history = false;
    bool csv = false;
    int topCount = 0;
    QString app;
    std::optional<bool> pause; // --pause (true) or --resume (false)
    QString paused;            // the application it names
};

Request readRequest(int argc, char** argv)
{
    QCoreApplication parsing(argc, argv);
    Language::use(Language::chosenKey());
    KestroCommandLine commandLine;
    const CommandLine::Outcome outcome = commandLine.parse(CommandLine::argumentsOf(argc, argv));
    Request request;
    if (outcome.exitNow) {
        CommandLine::print(outcome);
        request.exitCode = outcome.exitCode;
        return request;
    }
    request.minimized = commandLine.isSet(commandLine.minimized);
    request.optimise = commandLine.isSet(commandLine.optimise);
    request.verbose = commandLine.isSet(commandLine.verbose);
    request.top = commandLine.isSet(commandLine.top);
    request.watch = commandLine.isSet(commandLine.watch);
    request.json = commandLine.isSet(commandLine.json);
    request.history = commandLine.isSet(commandLine.history);
    request.csv = commandLine.isSet(commandLine.csv);
    request.topCount = request.top ? commandLine.topCount() : 0;
    request.app = commandLine.isSet(commandLine.app) ? commandLine.value(commandLine.app) : QString();
    if (commandLine.isSet(commandLine.pause) || commandLine.isSet(commandLine.resume)) {
        request.pause = commandLine.isSet(commandLine.pause);
        request.paused = commandLine.value(*request.pause ? commandLine.pause : commandLine.resume);
    }
    return request;
}

// Whether to start hidden, or nothing when the program ends here with the exit code
// it gives.
std::optional<int> readCommandLine(int argc, char** argv, bool& minimized)
{
    const Request request = readRequest(argc, argv);
    if (request.exitCode)
        return request.exitCode;
    minimized = request.minimized;
    if (request.pause)
        return pauseApplication(argc, argv, request.paused, *request.pause);
    if (request.optimise && !request.app.isEmpty())
        return optimiseApplication(argc, argv, request.app, request.verbose);
    if (request.optimise)
        return optimiseWithoutWindow(argc, argv, request.verbose);
    if (request.watch)
        return watchWithoutWindow(argc, argv, request.json);
    if (request.history) {
        return historyWithoutWindow(argc, argv,
                                    request.json  ? HistoryCommand::Form::Json
                                    : request.csv ? HistoryCommand::Form::Csv
                                                  : HistoryCommand::Form::Table);
    }
    if (request.top)
        return topWithoutWindow(argc, argv, request.topCount, request.json);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // A plain start has no argument and needs no parser.
    bool minimized = false;
    if (argc > 1) {
        if (const std::optional<int> exitCode = readCommandLine(argc, argv, minimized))
            return *exitCode;
    }
    SessionPlatform::applyBeforeStart(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestro"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.kestro.Kestro"));
    // The language the settings file names (the window applies it again as it loads).
    Language::use(Language::chosenKey());

    // A Kestro already running for this user shows itself instead; a second start
    // asked to stay hidden leaves it as it is.
    SingleInstance instance;
    const SingleInstance::Start start =
        instance.start(minimized ? SingleInstance::Request::Nothing : SingleInstance::Request::Show);
    if (!instance.notice().isEmpty())
        std::fprintf(stderr, "kestro: %s\n", qPrintable(platform::escapedLine(instance.notice())));
    if (start == SingleInstance::Start::HandedOver || start == SingleInstance::Start::AlreadyRunning)
        return 0;

    substituteClassicFonts();

    auto memory = platform::makeSystemMemoryStatusSource();
    platform::DesktopWebOpener web;

    frmindex mainWindow(*memory, web);
    // The day's history from the runs before, read at the first tick, kept as it grows.
    mainWindow.watching().keepHistoryIn(HistoryFile::path());
    watchFirstPaint(&mainWindow);
    watchTooltips(&app);
    // What the bus asks of the running Kestro (org.freedesktop.Application): Activate
    // as a click on the notification-area icon, and the actions by name, as the
    // desktop entry's actions name them.
    QObject::connect(&instance, &SingleInstance::activateRequested, &mainWindow, &frmindex::restoreWindow);
    instance.setAction(QStringLiteral("optimise"), [&mainWindow] { mainWindow.opmitiza(); });
    instance.setAction(QStringLiteral("details"), [&mainWindow] { mainWindow.showDetails(); });
    // The hidden settings window loads once the first frame is painted.
    mainWindow.Form_Load(frmindex::SettingsWindowLoad::AfterFirstPaint);
    if (minimized)
        mainWindow.startHidden();
    else
        mainWindow.showCentred();
    // What Kestro paused is resumed, and the history written, however it is asked to
    // end, short of kill -9;
    // what a Kestro so ended left frozen is offered for resuming at the next start.
    PausedApplications::quitOnStopSignals(app);
    QTimer::singleShot(0, &app, [] { PausedApplications::offerToResumeFrozen(); });
    const int exitCode = app.exec();
    PausedApplications::resumeOnQuit();
    mainWindow.watching().saveHistory();
    return exitCode;
}
