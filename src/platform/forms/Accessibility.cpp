/*
 * Installs each accessibility factory with Qt only on its first call, remembering seen factories
 * in a process-wide static set.
 */
#include "platform/forms/Accessibility.h"

#include <QSet>

namespace platform {

void installAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    static QSet<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed.insert(factory);
    QAccessible::installFactory(factory);
}

} // namespace platform
