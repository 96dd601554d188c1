#include "Fonts.h"
#include "OptimiseCommand.h"
#include "ReclaimStage.h"
#include "SessionPlatform.h"
#include "frmindex.h"

#include "platform/forms/FirstPaintLog.h"
#include "platform/os/MemoryStatus.h"
#include "platform/os/WebOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

// kestro --optimise needs no display: a core application, no platform plugin.
int optimiseWithoutWindow(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    return OptimiseCommand::run([] {}, ReclaimStage::runOnSystem, OptimiseCommand::settingsSayEnglish(), out);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--optimise") == 0) {
            if (argc != 2) {
                std::fputs("Usage: kestro [--optimise]\n", stderr);
                return 2;
            }
            return optimiseWithoutWindow(argc, argv);
        }
    }

    SessionPlatform::applyBeforeStart(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestro"));
    QApplication::setDesktopFileName(QStringLiteral("Kestro"));

    substituteClassicFonts();

    auto memory = platform::makeSystemMemoryStatusSource();
    platform::DesktopWebOpener web;

    frmindex mainWindow(*memory, web);
    FirstPaintLog::watch(&mainWindow);
    mainWindow.Form_Load();
    mainWindow.showCentred();
    return app.exec();
}
