#pragma once

#include "platform/desktop/TrayHost.h"

#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>

class QMenu;
class QWidget;

// The program's one icon in the notification area: add, change, remove, and the
// decoding of the mouse messages it sends back to the main window.
namespace modSystray {

constexpr uint32_t NIM_ADD = 0;
constexpr uint32_t NIM_MODIFY = 1;
constexpr uint32_t NIM_DELETE = 2;
constexpr uint32_t NIF_MESSAGE = 0x1;
constexpr uint32_t NIF_ICON = 0x2;
constexpr uint32_t NIF_TIP = 0x4;
constexpr uint32_t NIF_INFO = 0x10;
constexpr uint32_t WM_MOUSEMOVE = 0x200;
constexpr uint32_t kRecordSize = 488;
constexpr int kTipLength = 128;

// The record keeps the values of the last call, so a change or a removal reuses
// what adding set.
extern platform::NotifyIconData TrayIconData;

void AddTrayIcon(QWidget* hWnd, const QIcon& hIcon, const QString& tip);
void ChangeTrayIcon(const QIcon& hIcon);
void RemoveTrayIcon();
// Shows a message from the icon (a balloon) where the icon exists; nothing otherwise.
void ShowTrayMessage(const QString& title, const QString& text);
// The same; a click on the message runs clicked.
void ShowTrayMessage(const QString& title, const QString& text, std::function<void()> clicked);
// The name of the mouse message behind a mouse move's x, in twips; empty for others.
QString TrayMouseEvent(float x);

// The figures the icon shows while the window is hidden: the tip gains a second
// line, and the icon that adding gave is shown with a bar of the memory in use.
// Any other icon (the working icon of an optimisation) is shown as it is. The host
// hears of a change only when the line or the whole per cent changed.
void SetTrayFigures(int percentInUse, const QString& line);
// The menu on the icon, built by `menu` when the icon first needs it; it stays the
// caller's. An empty function for none.
void SetTrayMenu(platform::TrayHost::MenuSource menu);
// Forgets the figures and the first line (a new run of the module, for tests).
void ClearTrayFigures();

} // namespace modSystray
