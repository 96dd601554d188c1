/*
 * Only valid http and https addresses reach the desktop; any other scheme returns false without
 * opening anything.
 */
#include "platform/os/WebOpener.h"

#include <QDesktopServices>

namespace platform {

bool DesktopWebOpener::open(const QUrl& address)
{
    if (!address.isValid() || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(address);
}

} // namespace platform
