#pragma once

#include <QAccessible>

namespace platform {

// Adds factory to Qt's accessibility, once per process however often a control asks:
// each of our painted controls calls it when one is made.
void installAccessibleFactory(QAccessible::InterfaceFactory factory);

} // namespace platform
