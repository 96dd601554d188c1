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

namespace Language {
const LanguageTexts& spanish();
const LanguageTexts& english();
inline const QString kSpanishKey = QStringLiteral("spanish");
inline const QString kEnglishKey = QStringLiteral("english");
} // namespace Language
