#pragma once

#include "platform/forms/FormDefinition.h"
#include "platform/forms/Screen.h"

#include <QString>

class QWidget;

// Where a user's own copy of a form is read from, such as one saved by
// kestro-designer: $XDG_CONFIG_HOME/Kestro/forms/<name>.kfm (~/.config/Kestro/forms
// when the variable is unset, empty or not an absolute path).
QString userFormPath(const QString& formName);

// Which definition of a form a window takes: the user's own copy when there is one
// and it reads cleanly as that form, else the one built into the program.
struct StoredFormChoice {
    std::optional<platform::FormDefinition> form; // nothing when neither could be read
    QString path;                                 // the file or resource the form came from
    QString builtInError;                         // why the built-in form could not be read
    QString userFormProblem; // one line naming the user's file and its error, when it was passed over
};
StoredFormChoice
chooseStoredForm(const QString& formName,
                 platform::FormDefinition::DecodedPixels keeping = platform::FormDefinition::DecodedPixels::Drop,
                 const QStringList& decodedWhenDrawn = {});

// Loads a form as chooseStoredForm() chooses it. A user's copy passed over is named
// on standard error with its error; a damaged built-in definition is reported
// once, in plain words, and the window goes on with its controls' defaults.
// keeping: whether its pictures keep the pixels decoded to check them (a window
// about to be shown draws them next); decodedWhenDrawn: the keys of pictures
// checked by their header alone and decoded when first drawn.
std::optional<platform::FormDefinition>
loadStoredForm(const QString& formName, QWidget* window,
               platform::FormDefinition::DecodedPixels keeping = platform::FormDefinition::DecodedPixels::Drop,
               const QStringList& decodedWhenDrawn = {});

// Gives a user control its stored properties, or a new control's defaults when the
// form has no entry for it (or could not be read).
template <class Control>
void applyStoredProperties(const std::optional<platform::FormDefinition>& form, Control* control)
{
    const auto* stored = form ? form->control(control->objectName()) : nullptr;
    if (stored)
        control->ReadProperties(stored->properties);
    else
        control->InitProperties();
}

// Places in twips become pixels through the screen's one conversion.
using platform::pixelsFromTwips;
