#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>

namespace {
void substitute(const QString& family, const QString& standIn)
{
    if (!QFontDatabase::hasFamily(family) && QFontDatabase::hasFamily(standIn))
        QFont::insertSubstitution(family, standIn);
}
} // namespace

void substituteClassicFonts()
{
    // Button captions were laid out for Tahoma's narrow letters.
    substitute(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"));
    substitute(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"));
}
