#include "ReclaimStage.h"

#include "platform/os/WorkingSet.h"

#include <QThread>

ReclaimStage::ReclaimStage(QObject* parent)
    : QObject(parent)
    , work_(runOnSystem)
{
}

ReclaimStage::~ReclaimStage()
{
    // A run cannot be cut short: the kernel's writes are bounded, so wait for it.
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void ReclaimStage::setWork(Work work)
{
    work_ = std::move(work);
}

void ReclaimStage::request()
{
    if (thread_)
        return; // joins the run under way: its finished() answers this request too
    thread_ = QThread::create([this, work = work_] { report_ = work(); });
    connect(thread_, &QThread::finished, this, [this] {
        thread_->deleteLater();
        thread_ = nullptr;
        emit finished(report_);
    });
    thread_->start();
}

platform::ReclaimReport ReclaimStage::runOnSystem()
{
    platform::releaseFreeHeap();
    return platform::Reclaimer().run();
}
