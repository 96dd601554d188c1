#pragma once

#include <QFont>
#include <QStringList>

namespace platform {

// The font asked for by the name of the family that draws it. A family that is
// not installed but has a stand-in (QFont::insertSubstitution) is drawn with the
// stand-in, yet Qt reaches it only after searching fontconfig's fallbacks for the
// missing name: several million instructions a family at its first use, on the
// way to a window's first frame. The same glyphs and metrics, found at once.
inline QFont drawnFont(const QFont& font)
{
    const QStringList standIns = QFont::substitutes(font.family());
    if (standIns.isEmpty())
        return font;
    QFont drawn = font;
    drawn.setFamily(standIns.first());
    return drawn;
}

} // namespace platform
