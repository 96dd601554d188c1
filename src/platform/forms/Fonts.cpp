#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void substituteClassicFonts()
{
    // The installed families are listed once and looked up by name: asking the font
    // database about each name would also run fontconfig's substitution rules for
    // it, a few per cent of the whole start.
    const QStringList installed = QFontDatabase::families();
    auto substitute = [&installed](const QString& family, const QString& standIn) {
        if (!installed.contains(family, Qt::CaseInsensitive) && installed.contains(standIn, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, standIn);
    };
    // Button captions were laid out for Tahoma's narrow letters.
    substitute(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"));
    substitute(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"));
}
