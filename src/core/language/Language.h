#pragma once

#include <QLocale>
#include <QString>
#include <array>

// The interface texts of both windows, in the order the language operations set them.
struct LanguageTexts {
    std::array<QString, 3> labelPrefix; // total, free, in use
    QString optimise;                   // cmd_optimizar
    QString settings;                   // cmd_configuracion
    QString website;                    // cmd_acercade
    QString settingsTitle;              // lblconfiguracion_title
    QString startWithSystem;            // check_iniciarconwindows
    QString minutesExplained;           // lblconfiguracion_tiempodeop
    QString accept;                     // cmd_aceptar
    // The notification-area icon: its menu, and its tip's figures line with
    // %1 in use, %2 total, %3 per cent, numbers written as the locale writes them.
    QString trayShow;
    QString trayOptimise;
    QString trayQuit;
    QString trayInUse;
    QLocale numberLocale;
    QString usageThreshold; // check_umbral
};

// Kestro speaks Spanish and English, both at once in one process: the interface
// switches between them while it runs. The texts in the code are the English ones;
// the other languages' translations are compiled from translations/*.ts into the
// program (":/i18n/kestro_<language>.qm").
namespace Language {
const LanguageTexts& spanish();
const LanguageTexts& english();
inline const QString kSpanishKey = QStringLiteral("spanish");
inline const QString kEnglishKey = QStringLiteral("english");

// One of the program's texts in Spanish or English: the language's translation of
// source in context, or source itself where the language has none. Name the text
// with QT_TRANSLATE_NOOP(context, source) so that lupdate finds it; disambiguation
// tells apart two texts whose English is the same (QT_TRANSLATE_NOOP3's comment).
QString text(const char* context, const char* source, bool english, const char* disambiguation = nullptr);

// Whether the system's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is Spanish.
bool systemSpeaksSpanish();

// The language of Kestro's command line: the interface language the user chose when
// the settings file exists (as the windows read it), else the system's: Spanish
// when the system speaks Spanish, English otherwise.
bool commandLineSpeaksEnglish();
} // namespace Language
