// kestro-designer: opens a stored form definition of Kestro's windows, shows its
// buttons as they will look and restyles the selected ones from theme files.
#include "DesignerWindow.h"

#include <core/commandline/CommandLine.h>
#include <platform/forms/Fonts.h>
#include <core/language/Language.h>

#include <QApplication>
#include <QTimer>
#include <optional>

int main(int argc, char** argv)
{
    // The command line is read before the window's application object exists, with a
    // core application of its own for the translator: --help, --version and a wrong
    // option need no display. The designer speaks the language Kestro's settings
    // name, else the system's.
    std::optional<QCoreApplication> parsing(std::in_place, argc, argv);
    Language::use(Language::chosenKey());
    CommandLine commandLine(
        QStringLiteral("kestro-designer"), QStringLiteral(KESTRO_VERSION),
        Language::text(
            "kestro-designer",
            QT_TRANSLATE_NOOP("kestro-designer", "Restyles the skinned buttons of a Kestro form definition.")));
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
    const QStringList forms = commandLine.positionalArguments();
    parsing.reset();

    QApplication app(argc, argv);
    substituteClassicFonts(); // buttons look as they will in Kestro
    QApplication::setApplicationName(QStringLiteral("kestro-designer"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.kestro.Designer"));
    Language::use(Language::key());

    DesignerWindow window;
    window.show();
    if (!forms.isEmpty())
        window.openForm(forms.first());
    else
        QTimer::singleShot(0, &window, &DesignerWindow::chooseForm);
    return app.exec();
}
