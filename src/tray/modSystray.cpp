#include "modSystray.h"

#include "platform/forms/Screen.h"

namespace modSystray {

platform::NotifyIconData TrayIconData;

namespace {
QString paddedTip(const QString& tip)
{
    QString text = tip + QChar(0);
    if (text.size() < kTipLength)
        text += QString(kTipLength - text.size(), QLatin1Char(' '));
    return text.left(kTipLength);
}
} // namespace

void AddTrayIcon(QWidget* hWnd, const QIcon& hIcon, const QString& tip)
{
    TrayIconData.cbSize = kRecordSize;
    TrayIconData.hWnd = hWnd;
    TrayIconData.uID = 1;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    TrayIconData.uCallbackMessage = WM_MOUSEMOVE;
    TrayIconData.hIcon = hIcon;
    TrayIconData.szTip = paddedTip(tip);
    TrayIconData.dwState = 0;
    TrayIconData.dwStateMask = 0;
    platform::trayHost().notify(NIM_ADD, TrayIconData);
}

void ChangeTrayIcon(const QIcon& hIcon)
{
    TrayIconData.hIcon = hIcon;
    platform::trayHost().notify(NIM_MODIFY, TrayIconData);
}

void RemoveTrayIcon()
{
    platform::trayHost().notify(NIM_DELETE, TrayIconData);
}

QString TrayMouseEvent(float x)
{
    const float message = x / static_cast<float>(platform::twipsPerPixelX());
    static const char* const names[] = {"LEFTDOWN", "LEFTUP", "LEFTDOUBLE", "RIGHTDOWN", "RIGHTUP", "RIGHTDOUBLE"};
    for (int i = 0; i < 6; ++i)
        if (message == static_cast<float>(0x201 + i))
            return QString::fromLatin1(names[i]);
    return QString();
}

} // namespace modSystray
