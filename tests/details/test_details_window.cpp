#include "FakeProcTree.h"

#include <details/ApplicationModel.h>
#include <details/DetailsWindow.h>
#include <details/HistoryPlot.h>
#include <support/FakeCgroupTree.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
using namespace details_test;

class DetailsWindowTest : public ::testing::Test {
protected:
    DetailsWindowTest()
    {
        tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/\n");
        tree.write(QStringLiteral("proc/pressure/memory"), "some avg10=2.50 avg60=0 avg300=0 total=5\n"
                                                           "full avg10=0.75 avg60=0 avg300=0 total=1\n");
        tree.process(100, kUser, "/usr/bin/browser", 64 * 1024, 100);
        tree.process(101, kUser, "/usr/bin/browser", 32 * 1024, 100);
        tree.process(200, kUser, "/usr/bin/editor", 8 * 1024, 100);
        for (uint32_t s = 0; s < 3600; ++s) {
            MemorySample sample{};
            sample.time = 1'700'000'000 + s;
            sample.totalKiB = 8u << 20;
            sample.usedKiB = (3u << 20) + (s % 120) * 1024;
            sample.cachedKiB = 2u << 20;
            sample.pressureSome = static_cast<int16_t>((s % 120) * 10);
            history.record(sample);
        }
    }

    DetailsWindow* open(bool english)
    {
        return new DetailsWindow(history, applicationHistory,
                                 ApplicationList(tree.root(), kUser, DesktopEntries({}, {})), english, tree.root());
    }

    FakeProcTree tree;
    MemoryHistory history;
    ApplicationHistory applicationHistory;
};

TEST_F(DetailsWindowTest, ShowsTheApplicationsAndTheProcessesOfTheSelectedOneInEitherLanguage)
{
    QPointer<DetailsWindow> window = open(false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Detalles de memoria"));
    EXPECT_EQ(window->applicationModel->rowCount(), 0) << "nothing is read before it is shown";
    window->show();
    EXPECT_TRUE(window->refreshTimer->isActive());
    ASSERT_EQ(window->applicationModel->rowCount(), 2);
    const auto cell = [&](int row, int column) {
        return window->applicationModel->index(row, column).data().toString();
    };
    EXPECT_EQ(cell(0, ApplicationModel::Name), QStringLiteral("browser"));
    EXPECT_EQ(cell(0, ApplicationModel::Memory), QStringLiteral("96 MB"));
    EXPECT_EQ(cell(0, ApplicationModel::Change), QStringLiteral("—")) << "no 10 minutes known yet";
    EXPECT_EQ(window->applicationModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Aplicación"));
    EXPECT_TRUE(window->pressure->text().contains(QStringLiteral("2,50"))) << window->pressure->text().toStdString();

    // Selecting a row lists its processes, and the selection stays on it across refreshes.
    window->selectApplication(QStringLiteral("browser"));
    ASSERT_EQ(window->processModel->rowCount(), 2);
    EXPECT_EQ(window->processModel->index(0, ProcessModel::Pid).data().toInt(), 100);
    EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Procesos de browser"));
    tree.process(300, kUser, "/usr/bin/giant", 512 * 1024, 100);
    window->refresh();
    EXPECT_EQ(cell(0, ApplicationModel::Name), QStringLiteral("giant"));
    EXPECT_EQ(window->applications->currentIndex().row(), 1);
    EXPECT_EQ(window->processModel->rowCount(), 2);
    // A keyboard user's place in the process list holds while only figures change.
    window->processes->setCurrentIndex(window->processModel->index(1, ProcessModel::Memory));
    tree.write(QStringLiteral("proc/101/smaps_rollup"), "Pss: 49152 kB\nPss_Anon: 49152 kB\n");
    tree.stat(101, 1101, 200);
    window->refresh();
    EXPECT_EQ(cell(1, ApplicationModel::Memory), QStringLiteral("112 MB"));
    EXPECT_EQ(window->processModel->index(1, ProcessModel::Memory).data().toString(), QStringLiteral("48 MB"));
    EXPECT_EQ(window->processes->currentIndex().row(), 1);

    window->setEnglish(true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Memory details"));
    EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Processes of browser"));
    EXPECT_EQ(window->spanChoice->itemText(1), QStringLiteral("Last day"));

    // Hidden, it reads nothing; closed, it is gone.
    window->hide();
    EXPECT_FALSE(window->refreshTimer->isActive());
    window->show();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(DetailsWindowTest, SaysWhyThePressureIsUnavailable)
{
    QFile::remove(tree.path(QStringLiteral("proc/pressure/memory")));
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->refresh();
    EXPECT_EQ(window->pressure->text(),
              QStringLiteral("Memory pressure: unavailable (this kernel gives no pressure information)"));
}

TEST_F(DetailsWindowTest, ThePlotDrawsTheHistoryAndDescribesTheSampleUnderThePointer)
{
    HistoryPlot plot(history, true);
    plot.resize(600, 200);
    const QImage image = plot.grab().toImage();
    int inUse = 0;
    int pressure = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            inUse += c == HistoryPlot::kInUse;
            pressure += c == HistoryPlot::kPressure;
        }
    // The legend's swatches alone hold a few; the lines add many more.
    EXPECT_GT(inUse, 200);
    EXPECT_GT(pressure, 50);

    // At the plot's right edge, the newest sample.
    const QString last = plot.describeAt(plot.width() - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("In use: 3.1 GB"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Pressure: 11.90 %"))) << last.toStdString();

    MemoryHistory empty;
    HistoryPlot nothing(empty, false);
    nothing.resize(300, 100);
    EXPECT_TRUE(nothing.describeAt(150).isEmpty());
    EXPECT_FALSE(nothing.grab().isNull());
}

// The "Free memory" button, on a cgroup-v2 machine with the user's units, one unit of
// another user's and the rest of the session, and on one whose memory controller is on
// cgroup v1.
class FreeButtonTest : public ::testing::Test {
protected:
    FreeButtonTest()
    {
        using support::MB;
        system.userCgroup(QStringLiteral("app.slice"), 700 * MB);
        system.userCgroup(QStringLiteral("app.slice/app-gnome-firefox-4021.scope"), 300 * MB);
        system.cgroup(support::kUserService + QStringLiteral("/app.slice/app-intruder-5.scope"), getuid(), 100 * MB);
    }

    std::unique_ptr<DetailsWindow> open()
    {
        auto window = std::make_unique<DetailsWindow>(
            history, applicationHistory, ApplicationList(system.root(), support::kUser, DesktopEntries({}, {})), true,
            system.root());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->refresh();
        return window;
    }

    support::FakeSystem system;
    MemoryHistory history;
    ApplicationHistory applicationHistory;
};

TEST_F(FreeButtonTest, EnabledForTheUsersOwnUnitElseDisabledWithTheReason)
{
    std::unique_ptr<DetailsWindow> window = open();
    EXPECT_FALSE(window->freeButton->isEnabled()) << "nothing selected";
    EXPECT_EQ(window->freeButton->text(), QStringLiteral("Free memory"));

    const struct {
        const char* id;
        bool enabled;
        const char* tooltip;
    } cases[] = {
        {"firefox", true, ""},
        {"intruder", false, "This application belongs to another user."},
        {"session", false, "Only an application started as a unit of its own can be freed alone."},
    };
    for (const auto& c : cases) {
        window->selectApplication(QString::fromLatin1(c.id));
        ASSERT_EQ(window->applicationModel->rows()[size_t(window->applications->currentIndex().row())].id,
                  QString::fromLatin1(c.id));
        EXPECT_EQ(window->freeButton->isEnabled(), c.enabled) << c.id;
        EXPECT_EQ(window->freeButton->toolTip(), QString::fromUtf8(c.tooltip)) << c.id;
    }
    window->setEnglish(false);
    EXPECT_EQ(window->freeButton->text(), QStringLiteral("Liberar memoria"));
    EXPECT_EQ(window->freeButton->toolTip(), QStringLiteral("Solo se puede liberar por separado una aplicación "
                                                            "iniciada como unidad propia."));

    // The memory controller on cgroup v1: the applications are programs, none can be freed alone.
    system.write(QStringLiteral("proc/self/cgroup"),
                 "4:memory:/user.slice\n0::/" + support::kUserService.toUtf8() + "\n");
    system.write(QStringLiteral("proc/300/comm"), "worker\n");
    system.write(QStringLiteral("proc/300/statm"), "1000 500 100 1 0 400 0\n");
    window->refresh();
    window->selectApplication(QStringLiteral("worker@others"));
    ASSERT_TRUE(window->applications->currentIndex().isValid());
    EXPECT_FALSE(window->freeButton->isEnabled());
    EXPECT_EQ(window->freeButton->toolTip(), QStringLiteral("Este sistema no permite a un programa pedir que se "
                                                            "libere la memoria de una aplicación."));
}

TEST_F(FreeButtonTest, FreesTheSelectedUnitOffTheInterfaceThreadAndShowsTheReport)
{
    std::unique_ptr<DetailsWindow> window = open();
    support::FakeKernel kernel(system);
    Qt::HANDLE writingThread = nullptr;
    kernel.onWrite = [&writingThread] { writingThread = QThread::currentThreadId(); };
    window->reclaimWriter = &kernel;
    window->reclaimClock = [&kernel] { return kernel.now; };
    window->selectApplication(QStringLiteral("firefox"));
    ASSERT_TRUE(window->freeButton->isEnabled());

    QEventLoop loop;
    QObject::connect(window.get(), &DetailsWindow::freeingFinished, &loop, &QEventLoop::quit);
    window->freeButton->click();
    EXPECT_FALSE(window->freeButton->isEnabled()) << "one reclaim at a time";
    if (window->isFreeing())
        loop.exec();
    ASSERT_FALSE(window->isFreeing());

    ASSERT_FALSE(kernel.writes.empty());
    EXPECT_NE(writingThread, QThread::currentThreadId()) << "the kernel is asked off the interface thread";
    for (const support::FakeKernel::Write& write : kernel.writes)
        EXPECT_TRUE(write.path.endsWith(QLatin1String("app-gnome-firefox-4021.scope/memory.reclaim")))
            << write.path.toStdString();
    EXPECT_FALSE(window->freeReport->isHidden());
    const QStringList lines = window->freeReport->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("firefox: Freed 301 MB (free "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("app-gnome-firefox-4021.scope: 301 MB → 0 MB"));
    EXPECT_TRUE(window->freeButton->isEnabled());
}

} // namespace
