#pragma once

#include "platform/os/Reclaimer.h"

#include <QObject>
#include <functional>

class QThread;

// The stage that follows the optimisation's pass: gives our own free heap back, then
// reclaims memory from the user's cgroups. It runs on a thread of its own, so the
// window keeps repainting; a request while it runs joins the running one, and
// finished() is emitted once for both, on the thread that made the requests.
class ReclaimStage : public QObject {
    Q_OBJECT
public:
    using Work = std::function<platform::ReclaimReport()>;

    explicit ReclaimStage(QObject* parent = nullptr);
    ~ReclaimStage() override;

    // What a run does; by default the real system's reclaim for the running user.
    void setWork(Work work);

    void request();
    bool isRunning() const { return thread_ != nullptr; }

    // One run on the calling thread, for callers with no event loop (the command line).
    static platform::ReclaimReport runOnSystem();

signals:
    void finished(const platform::ReclaimReport& report);

private:
    Work work_;
    QThread* thread_ = nullptr;
    platform::ReclaimReport report_;
};
