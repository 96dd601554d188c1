#pragma once

#include <QUrl>
#include <functional>

namespace platform {

// Opens an address with the desktop's browser. No shell is involved.
class WebOpener {
public:
    virtual ~WebOpener() = default;
    // Calls failed, at once or once the desktop's opener has given up, when no
    // browser could be started for the address.
    virtual void open(const QUrl& address, std::function<void()> failed) = 0;
};

// Runs xdg-open where it is installed, and hears from its exit status whether a
// browser started (it exits non-zero when it finds none); elsewhere asks Qt's
// desktop services, which answer at once.
class DesktopWebOpener : public WebOpener {
public:
    void open(const QUrl& address, std::function<void()> failed) override;
};

} // namespace platform
