#pragma once

#include <platform/FormDefinition.h>

#include <QString>

class QWidget;

// Loads one of the program's stored form definitions (":/forms/<name>.kfm"). A
// damaged definition is reported once, in plain words, and the window goes on with
// its controls' defaults.
std::optional<platform::FormDefinition> loadStoredForm(const QString& formName, QWidget* window);

// Converts a place in twips to pixels with the screen's factors, halves to even.
QRect pixelsFromTwips(const QRect& twips);
