#include "CommandLine.h"
#include "Fonts.h"
#include "MemoryOptimiser.h"
#include "OptimiseCommand.h"
#include "ReclaimStage.h"
#include "SessionPlatform.h"
#include "SingleInstance.h"
#include "MeasurementLog.h"
#include "frmindex.h"

#include "platform/os/MemoryStatus.h"
#include "platform/os/WebOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <optional>

namespace {

// kestro --optimise needs no display: a core application, no platform plugin.
int optimiseWithoutWindow(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The same bounded pass as the window's button, with nothing to run between pairs.
    auto pass = [] { MemoryOptimiser(platform::systemAllocator(), platform::MemoryLimits()).run({}); };
    return OptimiseCommand::run(pass, ReclaimStage::runOnSystem, OptimiseCommand::settingsSayEnglish(), out);
}

// Read before the application object exists: --help, --version and a wrong option
// need no display. Whether to start hidden, or nothing when the program ends here
// with the exit code it gives.
std::optional<int> readCommandLine(int argc, char** argv, bool& minimized)
{
    KestroCommandLine commandLine;
    const CommandLine::Outcome outcome = commandLine.parse(CommandLine::argumentsOf(argc, argv));
    if (outcome.exitNow) {
        CommandLine::print(outcome);
        return outcome.exitCode;
    }
    minimized = commandLine.isSet(commandLine.minimized);
    if (commandLine.isSet(commandLine.optimise))
        return optimiseWithoutWindow(argc, argv);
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

    // A Kestro already running for this user shows itself instead; a second start
    // asked to stay hidden leaves it as it is.
    SingleInstance instance(SingleInstance::socketPathForUser());
    if (instance.start(minimized ? SingleInstance::Request::Nothing : SingleInstance::Request::Show)
        == SingleInstance::Start::HandedOver)
        return 0;

    substituteClassicFonts();

    auto memory = platform::makeSystemMemoryStatusSource();
    platform::DesktopWebOpener web;

    frmindex mainWindow(*memory, web);
    watchFirstPaint(&mainWindow);
    watchTooltips(&app);
    QObject::connect(&instance, &SingleInstance::showRequested, &mainWindow, &frmindex::restoreWindow);
    // The hidden settings window loads once the first frame is painted.
    mainWindow.Form_Load(frmindex::SettingsWindowLoad::AfterFirstPaint);
    if (minimized)
        mainWindow.startHidden();
    else
        mainWindow.showCentred();
    return app.exec();
}
