#include "FakeProcTree.h"

#include <details/ApplicationModel.h>
#include <details/DetailsWindow.h>
#include <details/HistoryPlot.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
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

} // namespace
