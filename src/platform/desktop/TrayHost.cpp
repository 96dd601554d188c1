#include "platform/desktop/TrayHost.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace platform {

namespace {
constexpr uint32_t kLeftDown = 0x201;
constexpr uint32_t kRightDown = 0x204;

bool isMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick
           || type == QEvent::MouseMove;
}

uint32_t messageFor(QEvent::Type type, Qt::MouseButton button)
{
    uint32_t offset;
    switch (type) {
    case QEvent::MouseButtonPress: offset = 0; break;
    case QEvent::MouseButtonRelease: offset = 1; break;
    case QEvent::MouseButtonDblClick: offset = 2; break;
    default: return 0;
    }
    if (button == Qt::LeftButton)
        return kLeftDown + offset;
    if (button == Qt::RightButton)
        return kRightDown + offset;
    return 0;
}

// The desktop's notification area through QSystemTrayIcon. Where the icon is an
// embedded X11 window (the XEmbed tray protocol), Qt draws it with a widget of its
// own, and an application event filter sees every press, release and double click
// on it. Where the desktop hosts icons itself (StatusNotifierItem), only Qt's
// activation reasons are reported, and they stand in for the presses.
class QtTrayHost : public QObject, public TrayHost {
public:
    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void notify(uint32_t action, const NotifyIconData& data) override
    {
        if (data.cbSize == 0 || !data.hWnd)
            return;
        switch (action) {
        case Add: add(data); break;
        case Modify: modify(data); break;
        case Delete: remove(); break;
        default: break;
        }
    }

    bool showsIcon() const override { return icon_ && icon_->isVisible(); }
    void setMessageClicked(std::function<void()> clicked) override { messageClicked_ = std::move(clicked); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This filter sees every event of the application: the cheap tests come first,
        // and the class name is compared without building a string.
        if (icon_ && isMouseEvent(event->type()) && watched->isWidgetType()
            && qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0) {
            sawIconWidget_ = true;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The embedded icon opens its menu on this very press, after this filter.
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton)
                attachMenu();
            if (const uint32_t message = messageFor(event->type(), mouse->button()))
                post(message);
        }
        return false;
    }

    void setMenuSource(MenuSource menu) override
    {
        menuSource_ = std::move(menu);
        if (icon_)
            icon_->setContextMenu(nullptr);
    }

private:
    static QString tipText(const QString& tip)
    {
        const int nul = tip.indexOf(QChar(0));
        return nul < 0 ? tip : tip.left(nul);
    }

    void add(const NotifyIconData& data)
    {
        if (!icon_) {
            icon_ = new QSystemTrayIcon(this);
            QObject::connect(icon_, &QSystemTrayIcon::activated, this,
                             [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
            QObject::connect(icon_, &QSystemTrayIcon::messageClicked, this, [this] {
                if (messageClicked_)
                    messageClicked_();
            });
            qApp->installEventFilter(this);
        }
        window_ = data.hWnd;
        icon_->setIcon(data.hIcon);
        icon_->setToolTip(tipText(data.szTip));
        icon_->show();
        // A desktop that shows the menu itself (over D-Bus) may ask for it at any
        // time; an embedded icon, drawn by a widget of Qt's, needs it only at a
        // right press, and a Kestro never asked for it builds none.
        if (!hasEmbeddedIconWidget())
            attachMenu();
    }

    static bool hasEmbeddedIconWidget()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
            return qstrcmp(window->metaObject()->className(), "QSystemTrayIconSys") == 0;
        });
    }

    void attachMenu()
    {
        if (icon_ && !icon_->contextMenu() && menuSource_)
            icon_->setContextMenu(menuSource_());
    }

    void modify(const NotifyIconData& data)
    {
        if (!icon_ || !icon_->isVisible())
            return;
        // Setting the icon redraws it in the notification area even when it is the
        // same one; a change of the tip alone (every refresh while hidden) skips that.
        if (data.hIcon.cacheKey() != icon_->icon().cacheKey())
            icon_->setIcon(data.hIcon);
        const QString tip = tipText(data.szTip);
        if (tip != icon_->toolTip())
            icon_->setToolTip(tip);
        if (!data.szInfo.isEmpty())
            icon_->showMessage(data.szInfoTitle, data.szInfo);
    }

    void remove()
    {
        if (icon_)
            icon_->hide();
    }

    // The message is posted, not sent: its handler may remove the icon, and the icon's
    // own widget must finish handling the press first.
    void post(uint32_t message)
    {
        QMetaObject::invokeMethod(
            this, [window = window_, message] { deliverTrayMessage(window, message); }, Qt::QueuedConnection);
    }

    void activated(QSystemTrayIcon::ActivationReason reason)
    {
        if (sawIconWidget_)
            return; // the event filter has reported the presses already
        switch (reason) {
        case QSystemTrayIcon::Trigger: post(kLeftDown); break;
        case QSystemTrayIcon::DoubleClick: post(kLeftDown + 2); break;
        case QSystemTrayIcon::Context: post(kRightDown); break;
        default: break;
        }
    }

    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QWidget> window_;
    MenuSource menuSource_;
    std::function<void()> messageClicked_;
    bool sawIconWidget_ = false;
};

TrayHost* chosenHost = nullptr;

TrayHost& desktopHost()
{
    static QtTrayHost host;
    return host;
}
} // namespace

TrayHost& trayHost()
{
    return chosenHost ? *chosenHost : desktopHost();
}

TrayHost* setTrayHost(TrayHost* host)
{
    TrayHost* previous = chosenHost;
    chosenHost = host;
    return previous;
}

void deliverTrayMessage(QWidget* window, uint32_t message)
{
    if (!window)
        return;
    const QPointF local(message, 0);
    QMouseEvent move(QEvent::MouseMove, local, window->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

} // namespace platform
