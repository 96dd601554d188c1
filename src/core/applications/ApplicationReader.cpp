/*
 * Runs the application reads on a thread of their own. The reader stays on the thread that made it
 * and posts each read to a Worker, which owns the ApplicationList; the worker's done signal comes
 * back queued to finished, which emits rowsRead. requestRead, start and finished share reading_,
 * askedAgain_ and started_ on the reader's thread, so asks made during a read fold into one more
 * read, started from finished. Kill counts go the other way: the worker stores them under
 * killsMutex_ and takeKillCounts takes them out. follow and replaceList change the next read, not
 * one that has already been posted.
 */
#include "core/applications/ApplicationPause.h"
#include "core/applications/ApplicationReader.h"

#include <QDir>
#include <QThread>
#include <utility>

// Lives on the reader's thread; only that thread touches the list.
class ApplicationReader::Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(ApplicationList list)
        : list_(std::move(list))
        , compressed_(list_.root())
    {
    }

    // Runs on the worker's thread. The figures are read in an order that feeds them forward: the
    // rows, the frozen ids, meminfo, then compressed swap (which takes meminfo), then the
    // breakdown, which takes all of them.
    void read(uint64_t serial, const QString& followedKey)
    {
        ApplicationRead result;
        result.serial = serial;
        result.rows = list_.read();
        result.pausedIds = ApplicationPause::pausedIds(list_.root(), list_.uid());
        // meminfo is read under the list's root rather than "/", like every other path of the
        // read, and only the Shown and Breakdown figures are asked for.
        result.memory = platform::readMemInfo(QDir(list_.root()).filePath(QStringLiteral("proc/meminfo")),
                                              platform::MemInfoFigures::Shown | platform::MemInfoFigures::Breakdown);
        result.compressed = compressed_.read(result.memory);
        result.breakdown = MemoryBreakdown::of(result.memory, result.rows, list_.charged(), result.compressed);
        for (const ApplicationUsage& row : result.rows) {
            // An empty key follows nothing. A followed row that is missing from this read leaves
            // followedKey, processes, reclaim and pause empty.
            if (followedKey.isEmpty() || row.key() != followedKey)
                continue;
            result.followedKey = followedKey;
            result.processes = list_.processesOf(row);
            const bool application = row.kind == ApplicationUsage::Kind::Application;
            // Only an Application row passes its id. Any other kind passes an empty app id, so
            // ApplicationReclaim looks for no units and found() is false.
            result.reclaim.emplace(list_.root(), list_.uid(), application ? row.id : QString());
            result.pause = ApplicationPause::ofRow(list_.root(), list_.uid(), row);
            break;
        }
        emit done(result);
    }

    // Reads the counts into where the reader takes them from.
    void readKillCounts(QMutex& mutex, bool& counting, std::optional<UnitKillCounts>& counts)
    {
        // The count runs without the lock, so the reader's thread is not held up by takeKillCounts
        // or isCountingKills. Only storing the result and clearing the flag happen under the
        // mutex.
        UnitKillCounts read = list_.readKillCounts();
        const QMutexLocker lock(&mutex);
        counts = std::move(read);
        counting = false;
    }

    void replaceList(ApplicationList list) { list_ = std::move(list); }

signals:
    void done(const ApplicationRead& read);

private:
    ApplicationList list_;
    platform::CompressedSwapReader compressed_;
};

ApplicationReader::ApplicationReader(ApplicationList list, QObject* parent)
    : QObject(parent)
    , root_(list.root())
    , uid_(list.uid())
{
    // Registered so that ApplicationRead can travel over the queued connection from the worker's
    // thread.
    qRegisterMetaType<ApplicationRead>();
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("Applications"));
    // The worker gets no parent, because a QObject with a parent cannot be moved to another
    // thread. That is why the destructor deletes it by hand.
    worker_ = new Worker(std::move(list));
    worker_->moveToThread(thread_);
    // Queued, so finished runs on the reader's thread even though done is emitted on the worker's.
    connect(worker_, &Worker::done, this, &ApplicationReader::finished, Qt::QueuedConnection);
    thread_->start();
}

ApplicationReader::~ApplicationReader()
{
    // wait blocks until the thread's event loop has returned, so any read that is running ends
    // before the worker is deleted.
    thread_->quit();
    thread_->wait();
    delete worker_; // its thread has ended: nothing runs it any more
}

uint64_t ApplicationReader::requestRead()
{
    // While a read runs, the ask is folded into the read that finished() will start next, whose
    // serial is one past the running one. For example, with read 4 running, two asks both get 5.
    if (reading_) {
        askedAgain_ = true;
        return started_ + 1;
    }
    start();
    return started_;
}

void ApplicationReader::start()
{
    // ++started_ in the capture numbers the reads from 1. The key is copied now, so a follow()
    // made after this applies only to the next read.
    reading_ = true;
    askedAgain_ = false;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, serial = ++started_, key = followedKey_] { worker->read(serial, key); },
        Qt::QueuedConnection);
}

void ApplicationReader::finished(const ApplicationRead& read)
{
    // reading_ is cleared first so that start() can set it again. The folded read starts before
    // rowsRead is emitted, so a handler that asks again gets that read's serial plus one.
    reading_ = false;
    if (askedAgain_)
        start();
    emit rowsRead(read);
}

void ApplicationReader::requestKillCounts()
{
    {
        const QMutexLocker lock(&killsMutex_);
        // Only one count runs at a time. The worker clears the flag under this same mutex once the
        // counts are stored.
        if (countingKills_)
            return;
        countingKills_ = true;
    }
    // The lambda captures this so it can hand the worker references to the three shared members.
    // The destructor waits for the thread before those members go.
    QMetaObject::invokeMethod(
        worker_, [this, worker = worker_] { worker->readKillCounts(killsMutex_, countingKills_, killCounts_); },
        Qt::QueuedConnection);
}

std::optional<UnitKillCounts> ApplicationReader::takeKillCounts()
{
    const QMutexLocker lock(&killsMutex_);
    // exchange leaves nullopt behind, so each set of counts is given out once.
    return std::exchange(killCounts_, std::nullopt);
}

bool ApplicationReader::isCountingKills() const
{
    const QMutexLocker lock(&killsMutex_);
    return countingKills_;
}

void ApplicationReader::follow(const QString& key)
{
    followedKey_ = key;
}

void ApplicationReader::replaceList(ApplicationList list)
{
    // Queued behind any read already posted, so that read still uses the old list.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, list = std::move(list)]() mutable { worker->replaceList(std::move(list)); },
        Qt::QueuedConnection);
}

#include "ApplicationReader.moc"
