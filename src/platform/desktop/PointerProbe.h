#pragma once

#include <QPoint>

class QWidget;

namespace platform {

// Where the pointer is and which of our widgets lies under it. The program asks
// QCursor and QApplication; tests install a probe that says what lies there.
class PointerProbe {
public:
    virtual ~PointerProbe() = default;
    // The pointer's position in global screen pixels.
    virtual QPoint position() = 0;
    // The innermost widget of this program at a global position, or nullptr when
    // none of ours is there.
    virtual QWidget* widgetAt(const QPoint& globalPosition) = 0;
};

PointerProbe& pointerProbe();
// Installs a probe and returns the previous one; nullptr restores the real one.
PointerProbe* setPointerProbe(PointerProbe* probe);

} // namespace platform
