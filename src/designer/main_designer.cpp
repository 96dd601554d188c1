// kestro-designer: opens a stored form definition of Kestro's windows, shows its
// buttons as they will look and restyles the selected ones from theme files.
#include "DesignerWindow.h"

#include <app/Fonts.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    substituteClassicFonts(); // buttons look as they will in Kestro
    QApplication::setApplicationName(QStringLiteral("kestro-designer"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Restyles the skinned buttons of a Kestro form definition."));
    options.addHelpOption();
    options.addPositionalArgument(QStringLiteral("form"), QStringLiteral("The form definition (.kfm) to open."));
    options.process(app);

    DesignerWindow window;
    window.show();
    const QStringList forms = options.positionalArguments();
    if (!forms.isEmpty())
        window.openForm(forms.first());
    else
        QTimer::singleShot(0, &window, &DesignerWindow::chooseForm);
    return app.exec();
}
