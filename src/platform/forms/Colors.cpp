/*
 * Converts between 0x00BBGGRR colour values, system colour references, QColor and RGB32 pixels;
 * each conversion to QColor or a pixel first resolves system references through the application
 * palette.
 */
#include "platform/forms/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {
QColor systemColor(uint32_t index)
{
    // Without a QGuiApplication the default palette answers, so colours still resolve; an unlisted
    // index gets the window colour.
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 0x05: return palette.color(QPalette::Base);                           // window background
    case 0x08: return palette.color(QPalette::Text);                           // window text
    case 0x0F: return palette.color(QPalette::Button);                         // button face
    case 0x10: return palette.color(QPalette::Dark);                           // button shadow
    case 0x11: return palette.color(QPalette::Disabled, QPalette::ButtonText); // grey text
    case 0x12: return palette.color(QPalette::ButtonText);                     // button text
    case 0x14: return palette.color(QPalette::Light);                          // button highlight
    case 0x0D: return palette.color(QPalette::Highlight);
    case 0x0E: return palette.color(QPalette::HighlightedText);
    default: return palette.color(QPalette::Window);
    }
}
} // namespace

uint32_t resolveColor(uint32_t value)
{
    // Only the low byte picks the system colour: kButtonFaceColor, 0x8000000F, gives index 0x0F,
    // the button face; plain values lose their top byte, so 0x7F112233 resolves as 0x00112233.
    if (value & kSystemColorFlag)
        return fromQColor(systemColor(value & 0xFFu));
    return value & 0x00FFFFFFu;
}

QColor toQColor(uint32_t value)
{
    return QColor::fromRgb(toPixel(value));
}

uint32_t fromQColor(const QColor& color)
{
    return colorFromPixel(color.rgb());
}

uint32_t toPixel(uint32_t value)
{
    const uint32_t c = resolveColor(value);
    // Swaps red and blue and makes the pixel opaque: 0x00332211 becomes 0xFF112233.
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

uint32_t colorFromPixel(uint32_t pixel)
{
    // Drops the alpha byte, so a round trip through toPixel gives back the resolved value.
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

} // namespace platform
