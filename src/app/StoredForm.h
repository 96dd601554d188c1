#pragma once

#include "platform/forms/FormDefinition.h"
#include "platform/forms/Screen.h"

#include <QString>

class QWidget;

// Loads one of the program's stored form definitions (":/forms/<name>.kfm"). A
// damaged definition is reported once, in plain words, and the window goes on with
// its controls' defaults. keeping: whether its pictures keep the pixels decoded to
// check them (a window about to be shown draws them next); decodedWhenDrawn: the
// keys of pictures checked by their header alone and decoded when first drawn.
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
