#pragma once

#include <Qt>

namespace platform {

// The mouse button codes the controls' mouse handlers take: one bit a button.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// The code of the button a Qt mouse event names; 0 for any other button.
constexpr int mouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
    }
}

} // namespace platform
