#include "Fonts.h"
#include "SessionPlatform.h"
#include "frmindex.h"

#include "platform/forms/FirstPaintLog.h"
#include "platform/os/MemoryStatus.h"
#include "platform/os/WebOpener.h"

#include <QApplication>

int main(int argc, char** argv)
{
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
