#pragma once

#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace platform {

// The notification-area record the tray operations fill and hand to the host.
struct NotifyIconData {
    uint32_t cbSize = 0;
    QWidget* hWnd = nullptr;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip; // the tip text, one NUL, then spaces
    uint32_t dwState = 0;
    uint32_t dwStateMask = 0;
    QString szInfo; // balloon text; empty, so no balloon
    QString szInfoTitle;
};

// The desktop's notification area. notify() carries out one request (add, modify,
// delete) with the record's values; a request it cannot carry out has no effect.
// A mouse press, release or double click on the icon reaches the record's window
// as a mouse move whose x, in pixels, is the mouse message (0x201 ... 0x206).
class TrayHost {
public:
    enum Action : uint32_t { Add = 0, Modify = 1, Delete = 2 };
    virtual ~TrayHost() = default;
    virtual bool isAvailable() const = 0;
    virtual void notify(uint32_t action, const NotifyIconData& data) = 0;
    // Whether an icon of ours stands in the notification area now: added and not
    // removed since.
    virtual bool showsIcon() const = 0;
    // The menu the icon offers (the right button on an embedded icon, the host's
    // menu over D-Bus elsewhere), built by `menu` when first needed: at the first
    // right press on an embedded icon, or when the icon is added where the desktop
    // shows the menu itself. An empty function for none; the menu stays the caller's.
    using MenuSource = std::function<QMenu*()>;
    virtual void setMenuSource(MenuSource menu) = 0;
    // What a click on the icon's message does (until the next message); none by default.
    virtual void setMessageClicked(std::function<void()> clicked) { Q_UNUSED(clicked); }
};

TrayHost& trayHost();
// Installs a host and returns the previous one; nullptr restores the desktop's.
TrayHost* setTrayHost(TrayHost* host);

// Delivers an icon mouse message to a window as a mouse move at x = message,
// y = 0; the window's mouse-move handler tells the messages apart by x.
void deliverTrayMessage(QWidget* window, uint32_t message);

} // namespace platform
