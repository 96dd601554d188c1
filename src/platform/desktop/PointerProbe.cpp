/*
 * Holds one replaceable pointer to the pointer probe, defaulting to one that asks QCursor and
 * QApplication. Swapping it returns the previous probe so a caller can restore it.
 */
#include "platform/desktop/PointerProbe.h"

#include <QApplication>
#include <QCursor>

namespace platform {

namespace {
class QtPointerProbe : public PointerProbe {
public:
    QPoint position() override { return QCursor::pos(); }
    QWidget* widgetAt(const QPoint& globalPosition) override { return QApplication::widgetAt(globalPosition); }
};

QtPointerProbe qtProbe;
PointerProbe* current = &qtProbe;
} // namespace

PointerProbe& pointerProbe()
{
    return *current;
}

PointerProbe* setPointerProbe(PointerProbe* probe)
{
    PointerProbe* previous = current;
    // Because nullptr restores the default, pointerProbe() never dereferences null.
    current = probe ? probe : &qtProbe;
    return previous;
}

} // namespace platform
