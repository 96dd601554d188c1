/*
 * Stands in as the platform's tray host from construction until destruction, when the previous
 * host is put back. Every notify call is kept in requests, and well-formed ones also drive
 * iconShown and shownIcon.
 */
#pragma once

#include "platform/desktop/TrayHost.h"

#include <QList>
#include <QMenu>
#include <QPointer>

// Stands in for the desktop's notification area: records each request with a copy
// of the record, and keeps an icon the way the desktop would.
class RecordingTrayHost : public platform::TrayHost {
public:
    explicit RecordingTrayHost(bool available = true)
        : available_(available)
    {
        previous_ = platform::setTrayHost(this);
    }
    ~RecordingTrayHost() override { platform::setTrayHost(previous_); }

    bool isAvailable() const override { return available_; }
    void notify(uint32_t action, const platform::NotifyIconData& data) override
    {
        requests.append({action, data});
        // Requests with a zero cbSize or no window are recorded but leave the icon state as it
        // was.
        if (data.cbSize == 0 || !data.hWnd)
            return;
        if (action == Add) {
            iconShown = true;
            shownIcon = data.hIcon;
        } else if (action == Modify && iconShown) {
            shownIcon = data.hIcon;
        } else if (action == Delete) {
            // After a Delete, shownIcon keeps the last picture; only iconShown says whether it is
            // on show.
            iconShown = false;
        }
    }

    bool showsIcon() const override { return iconShown; }
    void setMenuSource(MenuSource m) override { menuSource = std::move(m); }

    struct Request {
        uint32_t action;
        platform::NotifyIconData data;
    };
    QList<Request> requests;
    bool iconShown = false;
    QIcon shownIcon;
    MenuSource menuSource;

private:
    bool available_;
    platform::TrayHost* previous_;
};
