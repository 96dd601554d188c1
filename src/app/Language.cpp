/*
 * Builds the Spanish and English interface texts, each once, and hands out a reference to that
 * single object, so callers may keep the reference for as long as the program runs. The brace
 * lists are positional and follow the field order of LanguageTexts: a field added to the struct
 * must be added at the same place in both lists, or every later text shifts into the wrong field.
 */
#include "Language.h"

namespace Language {

const LanguageTexts& spanish()
{
    // A function-local static is built on the first call only, with thread-safe initialisation;
    // every later call returns the same object.
    static const LanguageTexts texts{
        {QStringLiteral("Memoria total RAM del sistema "), QStringLiteral("Memoria RAM libre "),
         QStringLiteral("Memoria RAM en uso ")},
        QStringLiteral("Optimizar memoria RAM"),
        QStringLiteral("Configuracion"),
        QStringLiteral("Visitar sitio web de Kestro"),
        QStringLiteral("Configuración"),
        QStringLiteral("Iniciar Kestro con el sistema."),
        QStringLiteral("Optimizar automaticamente , para desactivar 0 Min(s)."),
        QStringLiteral("Aceptar"),
        QStringLiteral("Mostrar"),
        QStringLiteral("Optimizar"),
        QStringLiteral("Salir"),
        QStringLiteral("En uso: %1 de %2 (%3 %)"),
        QLocale(QLocale::Spanish, QLocale::Spain),
        QStringLiteral("Optimizar cuando la memoria en uso llegue al"),
    };
    return texts;
}

const LanguageTexts& english()
{
    // The tenth to thirteenth strings are the tray texts, and the QLocale entry decides how the
    // tip's figures are written, for example with a decimal comma or a decimal point.
    static const LanguageTexts texts{
        {QStringLiteral("Total memory RAM of the system "), QStringLiteral("Memory RAM free "),
         QStringLiteral("Memory RAM in use ")},
        QStringLiteral("Optimize memory RAM"),
        QStringLiteral("Configuration"),
        QStringLiteral("Go to web site of Kestro"),
        QStringLiteral("Configuration"),
        QStringLiteral("Start Kestro with the system"),
        QStringLiteral("Optimize automatically , for deactivate 0 Min(s)."),
        QStringLiteral("Ok"),
        QStringLiteral("Show"),
        QStringLiteral("Optimise"),
        QStringLiteral("Quit"),
        QStringLiteral("In use: %1 of %2 (%3 %)"),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QStringLiteral("Optimize when memory in use reaches"),
    };
    return texts;
}

} // namespace Language
