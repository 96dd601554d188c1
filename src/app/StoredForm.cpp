#include "StoredForm.h"

#include "platform/forms/MessageBox.h"

#include <QCoreApplication>

std::optional<platform::FormDefinition> loadStoredForm(const QString& formName, QWidget* window,
                                                       platform::FormDefinition::DecodedPixels keeping,
                                                       const QStringList& decodedWhenDrawn)
{
    QString error;
    auto form = platform::FormDefinition::load(QStringLiteral(":/forms/%1.kfm").arg(formName), &error, keeping,
                                               decodedWhenDrawn);
    if (!form) {
        platform::messageBox().show(
            window, QStringLiteral("Kestro"),
            QCoreApplication::translate("StoredForm", "The stored form \"%1\" cannot be read (%2).\n"
                                                      "Kestro goes on with the default look of its buttons and gauges.")
                .arg(formName, error),
            platform::MessageBox::Icon::Warning);
    }
    return form;
}
