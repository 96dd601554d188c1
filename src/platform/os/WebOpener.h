#pragma once

#include <QUrl>

namespace platform {

// Opens an address with the desktop's browser. No shell is involved.
class WebOpener {
public:
    virtual ~WebOpener() = default;
    virtual bool open(const QUrl& address) = 0;
};

class DesktopWebOpener : public WebOpener {
public:
    bool open(const QUrl& address) override;
};

} // namespace platform
