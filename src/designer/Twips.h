#pragma once

#include "platform/forms/Screen.h"

#include <QRect>

namespace designer {

// A place in twips as pixels, with the screen's twips per pixel.
inline QRect pixelsFromTwips(const QRect& twips)
{
    return QRect(platform::pixelsFromTwipsX(twips.x()), platform::pixelsFromTwipsY(twips.y()),
                 platform::pixelsFromTwipsX(twips.width()), platform::pixelsFromTwipsY(twips.height()));
}

} // namespace designer
