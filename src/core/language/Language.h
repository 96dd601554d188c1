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

// Kestro speaks Spanish and English, one at a time: one translator installed in the
// application serves every tr() of the program, and switching the language while it
// runs replaces it (every widget then hears QEvent::LanguageChange). The texts in the
// code are the English ones; the languages' translations are compiled from
// translations/*.ts into the program (":/i18n/kestro_<code>.qm"), and Qt's own texts
// (the command-line parser's, the dialogs') come from Qt's translations where the
// system has them.
namespace Language {
inline const QString kSpanishKey = QStringLiteral("spanish");
inline const QString kEnglishKey = QStringLiteral("english");

// Installs the translators of the language named by key (the word config.ini stores;
// anything else is Spanish, the default) in the application, in place of the ones
// before, and lets every widget retranslate itself before returning. Without an
// application object it only records the choice.
void use(const QString& key);
// The key of the language in use: Spanish until use() chooses another.
QString key();
// Its code as translations and desktop entries name it ("es", "en").
QString code();
// Numbers and dates as the language in use writes them.
QLocale locale();

// One of the program's texts in the language in use: QCoreApplication::translate.
// Name the text with QT_TRANSLATE_NOOP(context, source) so that lupdate finds it;
// disambiguation tells apart two texts whose English is the same (QT_TRANSLATE_NOOP3's
// comment); n, where it is not -1, fills %n and chooses the plural form.
QString text(const char* context, const char* source, const char* disambiguation = nullptr, int n = -1);

// The windows' texts in the language in use.
LanguageTexts texts();

// Whether the system's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is Spanish.
bool systemSpeaksSpanish();

// The language the user chose when the settings file exists (as the windows read it),
// else the system's: Spanish when the system speaks Spanish, English otherwise. The
// command line, the designer and kestro-theme speak it.
QString chosenKey();
} // namespace Language
