// kestro-designer: opens a stored form definition of Kestro's windows, shows its
// buttons as they will look and restyles the selected ones from theme files.
#include "DesignerWindow.h"

#include <core/commandline/CommandLine.h>
#include <platform/forms/Fonts.h>
#include <core/language/Language.h>

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // Read before the application object exists: --help, --version and a wrong
    // option need no display.
    const bool english = !Language::systemSpeaksSpanish();
    CommandLine commandLine(
        QStringLiteral("kestro-designer"), QStringLiteral(KESTRO_VERSION),
        Language::text(
            "kestro-designer",
            QT_TRANSLATE_NOOP("kestro-designer", "Restyles the skinned buttons of a Kestro form definition."), english),
        english);
    commandLine.parser().addPositionalArgument(
        QStringLiteral("form"),
        commandLine.say(QT_TRANSLATE_NOOP("CommandLine", "The form definition (.kfm) to open.")),
        QStringLiteral("[form]"));
    commandLine.setMaximumPositionalArguments(1);
    const CommandLine::Outcome outcome = commandLine.parse(CommandLine::argumentsOf(argc, argv));
    if (outcome.exitNow) {
        CommandLine::print(outcome);
        return outcome.exitCode;
    }

    QApplication app(argc, argv);
    substituteClassicFonts(); // buttons look as they will in Kestro
    QApplication::setApplicationName(QStringLiteral("kestro-designer"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.kestro.Designer"));

    DesignerWindow window;
    window.show();
    const QStringList forms = commandLine.positionalArguments();
    if (!forms.isEmpty())
        window.openForm(forms.first());
    else
        QTimer::singleShot(0, &window, &DesignerWindow::chooseForm);
    return app.exec();
}
