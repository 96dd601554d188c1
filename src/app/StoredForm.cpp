/*
 * Picks the definition a window's form is built from and reports what was passed over.
 * chooseStoredForm tries the user's copy under the configuration folder, then the resource built
 * into the program, recording each failure in the StoredFormChoice it returns. loadStoredForm
 * writes a rejected user copy to standard error and warns in a message box only when the built-in
 * form fails too.
 */
#include "StoredForm.h"

#include "platform/forms/MessageBox.h"
#include "platform/os/EscapedText.h"
#include "platform/os/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

QString userFormPath(const QString& formName)
{
    return platform::configFolder() + QStringLiteral("/Kestro/forms/%1.kfm").arg(formName);
}

StoredFormChoice chooseStoredForm(const QString& formName, platform::FormDefinition::DecodedPixels keeping,
                                  const QStringList& decodedWhenDrawn)
{
    StoredFormChoice choice;
    const QString userPath = userFormPath(formName);
    const QFileInfo userFile(userPath);
    // isSymLink() counts a link whose target is gone as a user file, so its failed load is
    // reported instead of being passed over silently.
    if (userFile.exists() || userFile.isSymLink()) {
        QString error;
        auto form = platform::FormDefinition::load(userPath, &error, keeping, decodedWhenDrawn);
        // The names are compared ignoring case: a file holding "FrmConfig" serves "frmconfig",
        // while one holding another form is refused.
        if (form && form->formName.compare(formName, Qt::CaseInsensitive) != 0) {
            error = QStringLiteral("it holds the form \"%1\", not \"%2\"").arg(form->formName, formName);
            form.reset();
        }
        if (form) {
            choice.form = std::move(form);
            choice.path = userPath;
            return choice;
        }
        // simplified() folds a multi-line load error so the problem stays one line.
        choice.userFormProblem = QStringLiteral("%1: %2; the built-in form is used").arg(userPath, error.simplified());
    }
    // Reached when there is no user file or it failed; the built-in form loads with the same pixel
    // options.
    choice.path = QStringLiteral(":/forms/%1.kfm").arg(formName);
    choice.form = platform::FormDefinition::load(choice.path, &choice.builtInError, keeping, decodedWhenDrawn);
    return choice;
}

std::optional<platform::FormDefinition> loadStoredForm(const QString& formName, QWidget* window,
                                                       platform::FormDefinition::DecodedPixels keeping,
                                                       const QStringList& decodedWhenDrawn)
{
    StoredFormChoice choice = chooseStoredForm(formName, keeping, decodedWhenDrawn);
    if (!choice.userFormProblem.isEmpty())
        std::fprintf(stderr, "kestro: %s\n", qPrintable(platform::escapedLine(choice.userFormProblem)));
    // Only the built-in form failing reaches the user; the window then gets nothing, and
    // applyStoredProperties gives each control its defaults.
    if (!choice.form) {
        platform::messageBox().show(
            window, QStringLiteral("Kestro"),
            QCoreApplication::translate("StoredForm", "The stored form \"%1\" cannot be read (%2).\n"
                                                      "Kestro goes on with the default look of its buttons and gauges.")
                .arg(formName, choice.builtInError),
            platform::MessageBox::Icon::Warning);
    }
    return std::move(choice.form);
}
