/*
 * Keeps the record of the program's one tray icon in TrayIconData and sends it to the platform
 * tray host when the icon is added, changed, given a message or removed. A private Figures state,
 * reached only through figures(), holds the tip's first line, the cache key of the icon adding
 * gave, and the latest per cent and second line. Before each add or change, shown() swaps that
 * resting icon for TrayMeter's barred copy, and fullTip() joins the two tip lines. Figures set
 * before AddTrayIcon are only stored, and reach the host with the first add.
 */
#include "modSystray.h"

#include "TrayMeter.h"

#include "platform/forms/Screen.h"

namespace modSystray {

platform::NotifyIconData TrayIconData;

namespace {
// What the icon shows besides the record: the tip's first line as adding gave it,
// the icon adding gave (the one the figures are drawn over) and the figures.
struct Figures {
    QString firstLine;
    qint64 restingIconKey = -1;
    int percentInUse = -1;
    QString line;
    bool iconAdded = false;
    TrayMeter meter;
};

Figures& figures()
{
    // Built on first use and shared by every function here; ClearTrayFigures resets it by
    // assigning a fresh value.
    static Figures state;
    return state;
}

QString fullTip()
{
    const Figures& f = figures();
    return f.line.isEmpty() ? f.firstLine : f.firstLine + QLatin1Char('\n') + f.line;
}

// The record as the host gets it: the resting icon carries the memory bar once
// the figures are known.
platform::NotifyIconData shown(const platform::NotifyIconData& record)
{
    Figures& f = figures();
    platform::NotifyIconData data = record;
    // A per cent of -1 means no figures yet; an icon whose cache key differs from the resting one
    // passes through unchanged.
    if (f.percentInUse >= 0 && record.hIcon.cacheKey() == f.restingIconKey)
        data.hIcon = f.meter.icon(record.hIcon, f.percentInUse);
    return data;
}

QString paddedTip(const QString& tip)
{
    // The terminating zero is counted: a 5-character tip gets the zero and 122 spaces to reach
    // 128, while a tip of 128 characters or more loses the zero to the cut.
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
    figures().firstLine = tip;
    figures().restingIconKey = hIcon.cacheKey();
    TrayIconData.szTip = paddedTip(fullTip());
    TrayIconData.dwState = 0;
    TrayIconData.dwStateMask = 0;
    figures().iconAdded = true;
    platform::trayHost().notify(NIM_ADD, shown(TrayIconData));
}

void ChangeTrayIcon(const QIcon& hIcon)
{
    TrayIconData.hIcon = hIcon;
    platform::trayHost().notify(NIM_MODIFY, shown(TrayIconData));
}

void ShowTrayMessage(const QString& title, const QString& text, std::function<void()> clicked)
{
    platform::trayHost().setMessageClicked(std::move(clicked));
    ShowTrayMessage(title, text);
}

void ShowTrayMessage(const QString& title, const QString& text)
{
    TrayIconData.szInfoTitle = title;
    TrayIconData.szInfo = text;
    platform::trayHost().notify(NIM_MODIFY, TrayIconData);
    // The message is shown once; later changes of the icon must not repeat it.
    TrayIconData.szInfoTitle.clear();
    TrayIconData.szInfo.clear();
}

void RemoveTrayIcon()
{
    figures().iconAdded = false;
    platform::trayHost().notify(NIM_DELETE, TrayIconData);
}

void SetTrayFigures(int percentInUse, const QString& line)
{
    Figures& f = figures();
    // Compared before storing, so a repeated update sends nothing; before adding, the values wait
    // here for AddTrayIcon.
    const bool changed = percentInUse != f.percentInUse || line != f.line;
    f.percentInUse = percentInUse;
    f.line = line;
    if (!changed || !f.iconAdded)
        return;
    TrayIconData.szTip = paddedTip(fullTip());
    platform::trayHost().notify(NIM_MODIFY, shown(TrayIconData));
}

void SetTrayMenu(platform::TrayHost::MenuSource menu)
{
    platform::trayHost().setMenuSource(std::move(menu));
}

void ClearTrayFigures()
{
    figures() = Figures();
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
