#pragma once

#include "platform/os/Reclaimer.h"

#include <QString>
#include <sys/types.h>
#include <vector>

// Freeing one application's memory: the kernel is asked to reclaim from that
// application's units alone (under the user's app.slice), through the reclaim
// stage's own bounds and stops.
class ApplicationReclaim {
public:
    ApplicationReclaim(QString root, uid_t uid, QString appId);
    // This machine, this user.
    explicit ApplicationReclaim(QString appId);

    // Why it cannot run, or ReclaimUnavailable::None; found() tells whether the
    // application has units at all (an application of the process list has none).
    platform::ReclaimUnavailable unavailable() const { return plan_.unavailable; }
    bool found() const { return !units_.empty(); }
    bool possible() const { return found() && unavailable() == platform::ReclaimUnavailable::None; }

    // The units, relative to user@UID.service ("app.slice/app-...scope").
    const std::vector<QString>& units() const { return units_; }

    // Runs with this writer (the kernel's in use) and clock; unavailable with the
    // reason when it cannot run.
    platform::ReclaimReport run(platform::ReclaimWriter& writer = platform::kernelReclaimWriter(),
                                platform::ReclaimClock clock = {}) const;

    // The tooltip of a button that cannot free it: why, in the language.
    QString whyNot() const;
    // Why a row that is no application of its own (the session, the system, one
    // program's processes) cannot be freed alone.
    static QString notAnApplication();

private:
    QString root_;
    uid_t uid_;
    QString appId_;
    std::vector<QString> units_;
    platform::Reclaimer::Plan plan_;
};
