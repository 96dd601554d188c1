/*
 * Drives the memory details window and its history plot through Qt and GoogleTest against fake
 * /proc and cgroup trees, so every figure shown can be traced back to file contents the tests
 * write. The fixtures build those trees and hand the window a MemoryHistory, an ApplicationHistory
 * and an ApplicationReader. The reader gathers application rows on its own thread, so each step
 * that triggers a read must wait for it before checking the table. After that wait, the tests look
 * at the window's models, views, labels and buttons directly. The FreeButton fixture adds fake
 * kernel and freezer writers, so reclaiming and pausing can be observed without touching real
 * cgroups.
 */
#include <core/applications/ApplicationPause.h>
#include "core/language/Language.h"
#include "FakeProcTree.h"

#include <details/ApplicationModel.h>
#include <core/language/DetailsTexts.h>
#include <details/DetailsWindow.h>
#include <details/HistoryPlot.h>
#include <platform/forms/Screen.h>
#include <support/FakeCgroupTree.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QThread>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTableView>
#include <QTableWidget>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using namespace details_test;

// A cell of the table as the user sees it, sorted and filtered.
QString shownCell(const DetailsWindow& window, int row, int column)
{
    // Reads through the view's model rather than applicationModel, so row numbers follow the sort
    // order and filter the user sees.
    return window.applications->model()->index(row, column).data().toString();
}

QStringList shownNames(const DetailsWindow& window)
{
    // Collects the Name column of every shown row, top to bottom, which lets one comparison check
    // both ordering and filtering.
    QStringList names;
    for (int row = 0; row < window.applications->model()->rowCount(); ++row)
        names << shownCell(window, row, ApplicationModel::Name);
    return names;
}

// What a tooltip shows: rich text as Qt renders it, plain text as it stands; the
// lines a long text was broken into joined again.
QString shownToolTip(const QString& tip)
{
    // Qt::mightBeRichText is a heuristic, so a tip is rendered through a document fragment only
    // when Qt itself would treat it as rich text; otherwise it is compared as it stands.
    QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    // Removing the newlines lets a tip that plainToolTip wrapped into lines be compared with the
    // unwrapped string it came from.
    return shown.remove(QLatin1Char('\n'));
}

void pointerOver(DetailsWindow& window, bool over)
{
    // Stands in for the mouse entering or leaving the table: sending Enter or Leave straight to
    // the viewport changes the hover state without moving the real cursor.
    QEvent event(over ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(window.applications->viewport(), &event);
}

class DetailsWindowTest : public ::testing::Test {
protected:
    DetailsWindowTest()
    {
        // Each test starts from the same machine: a cgroup line for the test process, a pressure
        // file with some avg10 of 2.50 and full avg10 of 0.75, and three processes of the user.
        tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/\n");
        tree.write(QStringLiteral("proc/pressure/memory"), "some avg10=2.50 avg60=0 avg300=0 total=5\n"
                                                           "full avg10=0.75 avg60=0 avg300=0 total=1\n");
        // Sizes are in KiB: two browser processes of 64 MiB and 32 MiB, which the table later
        // shows as a single 96 MB row, and an 8 MiB editor.
        tree.process(100, kUser, "/usr/bin/browser", 64 * 1024, 100);
        tree.process(101, kUser, "/usr/bin/browser", 32 * 1024, 100);
        tree.process(200, kUser, "/usr/bin/editor", 8 * 1024, 100);
        // Records one sample per second for an hour, from 1'700'000'000 to 1'700'003'599. Used
        // memory climbs 1 MiB per second from 3 GiB and drops back every 120 s, and pressureSome
        // climbs by 10 per second with the same period. The plot tests rely on these exact values.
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
        // The language is chosen before the window is built, so its first texts already appear in
        // that language.
        Language::use(english ? Language::kEnglishKey : Language::kSpanishKey);
        // The caller owns the returned window; tests that hold it in a unique_ptr turn off
        // delete-on-close, so that only the pointer deletes it.
        return new DetailsWindow(history, applicationHistory, reader, tree.root());
    }
    // The rows asked for have come from the reader's thread.
    void settle()
    {
        // Runs the event loop for up to 10 s until the reader's thread is idle, which lets its
        // results reach the models before anything is checked.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !reader.isReading(); }, 10'000));
    }

    FakeProcTree tree;
    // The reader lists the fake tree's applications for kUser with no desktop entries, so names
    // come from the executables alone.
    ApplicationReader reader{ApplicationList(tree.root(), kUser, DesktopEntries({}, {}))};
    MemoryHistory history;
    ApplicationHistory applicationHistory;
};

TEST_F(DetailsWindowTest, ShowsTheApplicationsAndTheProcessesOfTheSelectedOneInEitherLanguage)
{
    QPointer<DetailsWindow> window = open(false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Detalles de memoria"));
    // Constructing the window reads nothing; the first read comes only after show().
    EXPECT_EQ(window->applicationModel->rowCount(), 0) << "nothing is read before it is shown";
    window->show();
    settle();
    EXPECT_TRUE(window->refreshTimer->isActive());
    // Three processes become two rows, because both browser processes fold into one application.
    ASSERT_EQ(window->applicationModel->rowCount(), 2);
    const auto cell = [&](int row, int column) { return shownCell(*window, row, column); };
    EXPECT_EQ(cell(0, ApplicationModel::Name), QStringLiteral("browser"));
    EXPECT_EQ(cell(0, ApplicationModel::Memory), QStringLiteral("96 MB"));
    // The application history is empty, so there is no change over 10 minutes to show.
    EXPECT_EQ(cell(0, ApplicationModel::Change), QStringLiteral("—")) << "no 10 minutes known yet";
    EXPECT_EQ(window->applicationModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Aplicación"));
    // The Spanish text uses a decimal comma, taken straight from the avg10 values 2.50 and 0.75 in
    // the pressure file.
    EXPECT_EQ(window->pressure->text(), QStringLiteral("Presión de memoria (últimos 10 s): algún programa esperó el "
                                                       "2,50 % del tiempo, todos a la vez el 0,75 %"));

    // Selecting a row lists its processes, and the selection stays on it across refreshes.
    window->selectApplication(QStringLiteral("browser"));
    settle();
    // Pid 100 is listed first, ahead of 101: its 64 MiB is larger than 101's 32 MiB.
    ASSERT_EQ(window->processModel->rowCount(), 2);
    EXPECT_EQ(window->processModel->index(0, ProcessModel::Pid).data().toInt(), 100);
    EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Procesos de browser"));
    // A 512 MiB process now outranks the 96 MB browser, so after the refresh the browser moves
    // from row 0 to row 1 and the selection must move with it.
    tree.process(300, kUser, "/usr/bin/giant", 512 * 1024, 100);
    window->refresh();
    settle();
    EXPECT_EQ(cell(0, ApplicationModel::Name), QStringLiteral("giant"));
    EXPECT_EQ(window->applications->currentIndex().row(), 1);
    EXPECT_EQ(window->processModel->rowCount(), 2);
    // A keyboard user's place in the process list holds while only figures change.
    window->processes->setCurrentIndex(window->processModel->index(1, ProcessModel::Memory));
    // Pid 101's Pss goes from 32 MiB to 48 MiB, so the browser row becomes 64 + 48 = 112 MB while
    // row positions stay the same.
    tree.write(QStringLiteral("proc/101/smaps_rollup"), "Pss: 49152 kB\nPss_Anon: 49152 kB\n");
    tree.stat(101, 1101, 200);
    window->refresh();
    settle();
    EXPECT_EQ(cell(1, ApplicationModel::Memory), QStringLiteral("112 MB"));
    EXPECT_EQ(window->processModel->index(1, ProcessModel::Memory).data().toString(), QStringLiteral("48 MB"));
    EXPECT_EQ(window->processes->currentIndex().row(), 1);

    // Switching language on an open window retranslates its texts at once, with no refresh needed.
    Language::use(Language::kEnglishKey);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Memory details"));
    EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Processes of browser"));
    EXPECT_EQ(window->spanChoice->itemText(1), QStringLiteral("Last day"));
    EXPECT_EQ(window->pressure->text(), QStringLiteral("Memory pressure (last 10 s): some programs waited 2.50 % of "
                                                       "the time, all at once 0.75 %"));

    // Hidden, it reads nothing; closed, it is gone.
    window->hide();
    // Hiding the window stops the refresh timer.
    EXPECT_FALSE(window->refreshTimer->isActive());
    window->show();
    settle();
    window->close();
    // Closing a delete-on-close window only schedules its deletion, so the deferred-delete events
    // are flushed before checking that the QPointer has become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Where the memory is, part by part, and the swap that zram keeps compressed: shown
// from each read, in the language in use, and gone when the machine has none.
TEST_F(DetailsWindowTest, ShowsWhereTheMemoryIsAndWhatTheCompressedSwapTakes)
{
    // meminfo values are in kB: 8 GiB total, 4 GiB free, 1 GiB cached, 100 MiB of SReclaimable,
    // and a 2 GiB swap of which 1 GiB is free. That makes the 1.0 GB of swap in use quoted below.
    tree.write(QStringLiteral("proc/meminfo"),
               "MemTotal: 8388608 kB\nMemFree: 4194304 kB\nMemAvailable: 6000000 kB\nBuffers: 0 kB\n"
               "Cached: 1048576 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\nShmem: 0 kB\n"
               "SReclaimable: 102400 kB\nSUnreclaim: 0 kB\nKernelStack: 0 kB\nPageTables: 0 kB\n");
    // The only swap device listed is zram0, which is what makes the compressed-swap line and table
    // row appear.
    tree.write(QStringLiteral("proc/swaps"), "Filename Type Size Used Priority\n/dev/zram0 partition 2097152 "
                                             "1048576 100\n");
    // The first and third fields are 943718400 and 209715200 bytes, that is 900 MiB and 200 MiB,
    // which the expected text quotes as compressed data and the RAM it takes.
    tree.write(QStringLiteral("sys/block/zram0/mm_stat"), "943718400 150000000 209715200 0 209715200 0 0 0 0\n");
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    settle();

    EXPECT_TRUE(window->compressedSwap->isVisible());
    EXPECT_EQ(window->compressedSwap->text(),
              QStringLiteral("Swap in use 1.0 GB: 900 MB of it is compressed in RAM, where it takes 200 MB (zram)"));
    // A table a screen reader reads by name, cell by cell: 104 MB of applications,
    // 100 MB of slab, 1 GB of cache, no shared memory, 200 MB of zram, 4 GB free and
    // the rest of the 8 GB.
    EXPECT_EQ(window->breakdown->accessibleName(), QStringLiteral("Where the memory is now"));
    // Joins the three cells of each breakdown row with '|', so a row's name, size and share are
    // checked in one string.
    const auto shownRows = [&] {
        QStringList rows;
        for (int i = 0; i < window->breakdown->rowCount(); ++i)
            rows << window->breakdown->item(i, 0)->text() + QLatin1Char('|') + window->breakdown->item(i, 1)->text()
                        + QLatin1Char('|') + window->breakdown->item(i, 2)->text();
        return rows;
    };
    // Shares are of 8192 MB. The remainder is 8192 − 104 − 100 − 1024 − 0 − 200 − 4096 = 2668 MB,
    // shown as 2.6 GB and 32.6 %; 104 MB rounds to 1.3 % and 200 MB to 2.4 %.
    EXPECT_EQ(shownRows(),
              (QStringList{"Applications|104 MB|1.3 %", "Kernel|100 MB|1.2 %", "Page cache and buffers|1.0 GB|12.5 %",
                           "Shared memory and tmpfs|0 MB|0.0 %", "Compressed swap|200 MB|2.4 %", "Free|4.0 GB|50.0 %",
                           "Could not be attributed|2.6 GB|32.6 %"}));
    Language::use(Language::kSpanishKey);
    // Only the last row is checked in Spanish, to see that both the label and the decimal comma
    // follow the language.
    EXPECT_EQ(shownRows().last(), QStringLiteral("No se pudo atribuir|2,6 GB|32,6 %"));
    EXPECT_TRUE(window->compressedSwap->text().startsWith(QStringLiteral("Intercambio en uso 1,0 GB: 900 MB")));

    // The zram device is gone from swap: the line goes, and so does the part.
    tree.write(QStringLiteral("proc/swaps"), "Filename Type Size Used Priority\n");
    // An empty mm_stat together with no zram in swaps removes both the label and the breakdown
    // row, leaving six rows.
    tree.write(QStringLiteral("sys/block/zram0/mm_stat"), "");
    window->refresh();
    settle();
    EXPECT_FALSE(window->compressedSwap->isVisible());
    EXPECT_EQ(shownRows().size(), 6);
    EXPECT_FALSE(shownRows().join(QLatin1Char(',')).contains(QStringLiteral("comprimido")));
}

// The browser's smaps_rollup is a pipe that gives its figures only when this test
// writes them: shown and refreshed, the window waits for no read of the applications.
TEST_F(DetailsWindowTest, ShowsTheApplicationsWhenTheirReadEndsWaitingForNone)
{
    // Replacing the file with a FIFO makes any read of it block until the test writes, so a read
    // that held up the interface thread would hang the test here.
    const QString rollup = tree.path(QStringLiteral("proc/100/smaps_rollup"));
    QFile::remove(rollup);
    ASSERT_EQ(::mkfifo(QFile::encodeName(rollup).constData(), 0600), 0);
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->refresh();
    // Right after refresh() the read is still blocked on the pipe, yet control is already back
    // with no rows shown.
    EXPECT_TRUE(reader.isReading());
    EXPECT_EQ(window->applicationModel->rowCount(), 0);
    EXPECT_FALSE(window->pressure->text().isEmpty()) << "the pressure is shown at once";

    QFile pipe(rollup);
    // Unbuffered, so the bytes reach the pipe on write() and the blocked reader can finish.
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    pipe.write("Pss: 65536 kB\n");
    pipe.close();
    settle();
    ASSERT_EQ(window->applicationModel->rowCount(), 2);
    // Pid 100 now reports 65536 kB = 64 MiB; added to 101's 32 MiB this gives 96 MB.
    EXPECT_EQ(shownCell(*window, 0, ApplicationModel::Memory), QStringLiteral("96 MB"));
}

TEST_F(DetailsWindowTest, SaysWhyThePressureIsUnavailable)
{
    // Without the pressure file the label gives a reason, rather than showing nothing or zeros.
    QFile::remove(tree.path(QStringLiteral("proc/pressure/memory")));
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->refresh();
    settle();
    EXPECT_EQ(window->pressure->text(),
              QStringLiteral("Memory pressure: unavailable (this kernel gives no pressure information)"));
}

// Whoever names a process decides nothing about the window: markup shows as the
// characters it is made of, in the title, the table and the tooltips, and no name
// makes the window larger than the screen.
TEST_F(DetailsWindowTest, NamesAndCommandLinesFromOutsideAreShownLiterallyAndNeverWidenTheWindow)
{
    // A tag that would draw a huge image if rendered as HTML, used both as a process name and
    // inside every command line.
    const QString huge = QStringLiteral("<img src=x width=99999 height=99999>");
    const QString names[] = {huge, QStringLiteral("<b>bold"), QStringLiteral("fish & <i>chips"),
                             QString(4000, QLatin1Char('x'))}; // as long as an executable's path may be
    // Each name gets its own pid, from 401 upward. The processes build up in the tree, so each new
    // window also lists the earlier ones.
    int pid = 400;
    for (const QString& name : names) {
        ++pid;
        const QByteArray exe = "/usr/bin/" + name.toUtf8();
        tree.process(pid, kUser, exe, 900 * 1024, 100);
        // The command line adds the tag and 100,000 'y' characters, to test the limits on tooltip
        // and cell length.
        const QByteArray commandLine = exe + ' ' + huge.toUtf8() + ' ' + QByteArray(100'000, 'y');
        tree.write(QStringLiteral("proc/%1/cmdline").arg(pid), commandLine);

        std::unique_ptr<DetailsWindow> window(open(true));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        settle();
        window->selectApplication(name);
        settle();
        ASSERT_TRUE(window->applications->currentIndex().isValid()) << name.left(40).toStdString();
        // Names longer than kShownNameLength are cut by DetailsTexts::shortened. The table cell
        // and the processes title must both show exactly that cut form.
        const QString shown = DetailsTexts::shortened(name, DetailsTexts::kShownNameLength);
        EXPECT_LE(shown.size(), DetailsTexts::kShownNameLength);
        EXPECT_EQ(window->applications->currentIndex().siblingAtColumn(ApplicationModel::Name).data().toString(),
                  shown);
        // A PlainText label never interprets markup, so the tag shows as characters in the title.
        EXPECT_EQ(window->processesTitle->textFormat(), Qt::PlainText);
        EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Processes of ") + shown);

        const QString nameTip = window->applications->currentIndex()
                                    .siblingAtColumn(ApplicationModel::Name)
                                    .data(Qt::ToolTipRole)
                                    .toString();
        // The name's tooltip carries the full executable path, shortened to kShownLineLength.
        EXPECT_EQ(shownToolTip(nameTip),
                  DetailsTexts::shortened(QString::fromUtf8(exe), DetailsTexts::kShownLineLength));
        ASSERT_GE(window->processModel->rowCount(), 1);
        const QModelIndex line = window->processModel->index(0, ProcessModel::CommandLine);
        const QString lineTip = line.data(Qt::ToolTipRole).toString();
        EXPECT_FALSE(lineTip.contains(QStringLiteral("<img"))) << "the tag reaches the tooltip as text";
        // Only the first 8192 bytes of the command line are expected in the tooltip, so the test
        // builds what it expects from that prefix.
        const QString read = QString::fromUtf8(commandLine.left(8192));
        EXPECT_EQ(shownToolTip(lineTip), DetailsTexts::shortened(read, DetailsTexts::kShownLineLength));
        EXPECT_LE(line.data().toString().size(), DetailsTexts::kShownLineLength);

        // Lets pending layout and geometry events run before the window's size is measured against
        // the screen.
        QCoreApplication::processEvents();
        // The screen is taken at the window's center, and it must hold both the minimum size and
        // the whole geometry.
        const QRect area = platform::availableAreaAt(window->geometry().center());
        EXPECT_LE(window->minimumSizeHint().width(), area.width()) << name.left(40).toStdString();
        EXPECT_LE(window->minimumSizeHint().height(), area.height()) << name.left(40).toStdString();
        EXPECT_TRUE(area.contains(window->geometry())) << name.left(40).toStdString();
    }
}

TEST(DetailsTexts, APlainToolTipShowsItsTextLiterallyInLinesOfAReadableLength)
{
    // 250 characters after a line break test wrapping; the leading markup and ampersand test
    // escaping.
    const QString text = QStringLiteral("<b>a & b</b>\n") + QString(250, QLatin1Char('z'));
    const QString tip = DetailsTexts::plainToolTip(text);
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
    const QStringList lines = QTextDocumentFragment::fromHtml(tip).toPlainText().split(QLatin1Char('\n'));
    // The long run breaks every 100 characters, 250 into 100, 100 and 50, while the first line
    // keeps its markup as literal text.
    EXPECT_EQ(lines, (QStringList{"<b>a & b</b>", QString(100, 'z'), QString(100, 'z'), QString(50, 'z')}));
    EXPECT_TRUE(DetailsTexts::plainToolTip(QString()).isEmpty());
    // The result is 4 characters in all: three kept and the ellipsis.
    EXPECT_EQ(DetailsTexts::shortened(QString(10, 'x'), 4), QStringLiteral("xxx…"));
}

TEST_F(DetailsWindowTest, OpensWithinTheAvailableAreaOfTheScreen)
{
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The screen under the cursor is where the window is expected to open.
    const QRect area = platform::availableAreaAt(QCursor::pos());
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(area.marginsRemoved(platform::kUsualFrame).contains(window->geometry()))
        << window->width() << "x" << window->height() << " on " << area.width() << "x" << area.height();
    // Room enough on a screen of 1024 x 768 pixels at scale 2, its panel and the frame aside.
    EXPECT_LE(window->minimumSizeHint().height(), 768 / 2 - 24 - platform::kUsualFrame.top());
    EXPECT_LE(window->minimumSizeHint().width(), 1024 / 2);
}

// The rows keep their places while the pointer is over them; the order catches up
// once it has left, and follows the column the user sorts by.
TEST_F(DetailsWindowTest, RowsStayUnderThePointerAndSortOnlyByTheChosenColumn)
{
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    settle();
    ASSERT_EQ(shownNames(*window), (QStringList{"browser", "editor"}));
    window->selectApplication(QStringLiteral("editor"));
    settle();

    // From here the pointer is over the table, so the order is held.
    pointerOver(*window, true);
    // The editor grows past the browser, and a larger program starts.
    tree.write(QStringLiteral("proc/200/smaps_rollup"), "Pss: 204800 kB\nPss_Anon: 204800 kB\n");
    tree.stat(200, 1200, 300);
    tree.process(300, kUser, "/usr/bin/giant", 512 * 1024, 100);
    window->refresh();
    settle();
    // While the pointer is over the table, existing rows keep their places and their figures
    // update in place; the new giant row is appended at the bottom.
    EXPECT_EQ(shownNames(*window), (QStringList{"browser", "editor", "giant"})) << "a new row comes last";
    EXPECT_EQ(shownCell(*window, 1, ApplicationModel::Memory), QStringLiteral("200 MB")) << "figures change in place";
    EXPECT_EQ(window->applications->currentIndex().row(), 1);
    // A second refresh under the pointer still keeps the held order.
    window->refresh();
    settle();
    EXPECT_EQ(shownNames(*window), (QStringList{"browser", "editor", "giant"}));

    pointerOver(*window, false);
    window->refresh();
    settle();
    // Once the pointer has left, the next refresh sorts by memory: giant 512, editor 200, browser
    // 96. The selected editor stays selected as it moves.
    EXPECT_EQ(shownNames(*window), (QStringList{"giant", "editor", "browser"})) << "largest first";
    EXPECT_EQ(window->applications->currentIndex().row(), 1) << "the selection follows its row";
    EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Processes of editor"));

    // A click on the name's header sorts by name, A first, and the refreshes keep it.
    QHeaderView* header = window->applications->horizontalHeader();
    // A point 5 pixels inside the Name section, halfway down the header, so the click lands on
    // that column.
    const QPoint nameHeader(header->sectionViewportPosition(ApplicationModel::Name) + 5, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, nameHeader, header->viewport()->mapToGlobal(nameHeader), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, nameHeader, header->viewport()->mapToGlobal(nameHeader),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // A press followed by a release on the header viewport counts as a click, which sorts by that
    // column at once without waiting for a refresh.
    QCoreApplication::sendEvent(header->viewport(), &press);
    QCoreApplication::sendEvent(header->viewport(), &release);
    EXPECT_EQ(shownNames(*window), (QStringList{"browser", "editor", "giant"}));
    window->refresh();
    settle();
    // After the refresh the order is still by name, even though giant is the largest.
    EXPECT_EQ(shownNames(*window), (QStringList{"browser", "editor", "giant"}));
}

TEST_F(DetailsWindowTest, TheFilterNarrowsTheListByNameOrId)
{
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    settle();
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"EDIT", {"editor"}},        // the name, whatever the case
        {"101", {"browser"}},        // a process's id
        {"nothing", {}},             // no match
        {"", {"browser", "editor"}}, // all again, largest first
    };
    for (const auto& c : cases) {
        // Each case is checked right after typing and again after a refresh, so a refresh must
        // keep the filter.
        window->filter->setText(QString::fromLatin1(c.text));
        settle();
        EXPECT_EQ(shownNames(*window), c.names) << c.text;
        window->refresh();
        settle();
        EXPECT_EQ(shownNames(*window), c.names) << c.text << ", refreshed";
    }
}

// Both executables are named kestro, so their folders are appended to tell the rows apart; the
// editor, alone with its name, gets no suffix.
TEST_F(DetailsWindowTest, TwoProgramsOfOneNameShowTheirFolders)
{
    tree.process(500, kUser, "/usr/bin/kestro", 20 * 1024, 100);
    tree.process(501, kUser, "/home/me/build/src/kestro", 10 * 1024, 100);
    std::unique_ptr<DetailsWindow> window(open(true));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    settle();
    const QStringList names = shownNames(*window);
    EXPECT_TRUE(names.contains(QStringLiteral("kestro (/usr/bin)"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("kestro (/home/me/build/src)"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("editor"))) << "a name of its own stands alone";
    // Each row keeps its own processes and selection.
    const int second = int(names.indexOf(QStringLiteral("kestro (/home/me/build/src)")));
    // Picks the row by the shown order, so whatever sorting applies, the /home/me/build/src
    // program is the one selected.
    window->applications->setCurrentIndex(window->applications->model()->index(second, 0));
    settle();
    ASSERT_EQ(window->processModel->rowCount(), 1);
    EXPECT_EQ(window->processModel->index(0, ProcessModel::Pid).data().toInt(), 501);
    EXPECT_EQ(window->processesTitle->text(), QStringLiteral("Processes of kestro (/home/me/build/src)"));
    window->refresh();
    settle();
    // After a refresh, the selection still points to the same executable's row, pid 501.
    EXPECT_EQ(window->processModel->index(0, ProcessModel::Pid).data().toInt(), 501);
}

TEST_F(DetailsWindowTest, ThePlotDrawsTheHistoryAndDescribesTheSampleUnderThePointer)
{
    Language::use(Language::kEnglishKey);
    HistoryPlot plot(history);
    plot.resize(600, 200);
    // grab() paints the widget off-screen, so its pixels can be counted without showing it.
    const QImage image = plot.grab().toImage();
    int inUse = 0;
    int pressure = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            inUse += c == HistoryPlot::kInUse;
            // Compares exact colors, so only pixels painted in the plot's own kInUse and kPressure
            // colors are counted.
            pressure += c == HistoryPlot::kPressure;
        }
    // The legend's swatches alone hold a few; the lines add many more.
    EXPECT_GT(inUse, 200);
    EXPECT_GT(pressure, 50);

    // At the plot's right edge, the newest sample.
    const QString last = plot.describeAt(plot.width() - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("In use: 3.1 GB"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Pressure: 11.90 %"))) << last.toStdString();

    // Its note sits in the top right corner of the frame; a plot too short or too
    // narrow for it, as on a small screen at scale 2, goes without rather than write
    // it over the time scale.
    const std::optional<QRectF> note = plot.noteBox();
    ASSERT_TRUE(note);
    EXPECT_GT(note->top(), 0);
    // The note's right edge is expected about 8 pixels from the plot's right side, within 4
    // pixels.
    EXPECT_NEAR(note->right(), plot.width() - 8, 4);
    // One size too short and one too narrow: the note is dropped, yet painting still works.
    for (const QSize small : {QSize(600, 40), QSize(120, 200)}) {
        plot.resize(small);
        EXPECT_FALSE(plot.noteBox()) << small.width() << "x" << small.height();
        EXPECT_FALSE(plot.grab().isNull());
    }

    MemoryHistory empty;
    Language::use(Language::kSpanishKey);
    HistoryPlot nothing(empty);
    nothing.resize(300, 100);
    // An empty history has nothing to describe under the pointer, but it still paints.
    EXPECT_TRUE(nothing.describeAt(150).isEmpty());
    EXPECT_FALSE(nothing.grab().isNull());
}

// An application the system closed is a vertical mark at its time, named where the
// pointer is over it and in what a screen reader is told; one from before the span
// shown is not drawn.
TEST_F(DetailsWindowTest, ThePlotMarksAnApplicationTheSystemClosed)
{
    Language::use(Language::kEnglishKey);
    HistoryPlot plot(history);
    plot.resize(600, 200);
    // Painted before any closing is set, so the two images differ only by what the marks add.
    const QImage unmarked = plot.grab().toImage();
    const uint32_t start = 1'700'000'000;
    // The first closing is 100 s before the first sample, outside the span; the second is 1800 s
    // in, halfway through the hour.
    plot.setClosedApplications({{QStringLiteral("old"), QStringLiteral("Old"), start - 100,
                                 ApplicationClosed::Reason::OomKill},
                                {QStringLiteral("firefox"), QStringLiteral("Firefox"), start + 1800,
                                 ApplicationClosed::Reason::SystemdOomd}});
    std::vector<int> named;
    // Finds every column where the pointer would name a closing. A narrow band of such columns
    // means the mark is matched only near its own x.
    for (int x = 0; x < plot.width(); ++x)
        if (!plot.closedNear(x).isEmpty())
            named.push_back(x);
    ASSERT_FALSE(named.empty());
    EXPECT_LE(named.back() - named.front(), 10) << "named only close to the mark";
    // The middle of the band is taken as the mark's column, expected about half the width across.
    const int mark = (named.front() + named.back()) / 2;
    EXPECT_NEAR(mark, plot.width() / 2, plot.width() / 10) << "half way through the hour";
    EXPECT_TRUE(plot.closedNear(mark).endsWith(QStringLiteral(" Firefox was closed: memory ran out")))
        << plot.closedNear(mark).toStdString();
    EXPECT_TRUE(plot.describeAt(mark).contains(QStringLiteral("In use: ")));
    EXPECT_TRUE(plot.describeAt(mark).endsWith(plot.closedNear(mark)));
    EXPECT_TRUE(plot.describeNewest().contains(QStringLiteral("Firefox was closed")));
    // Old falls before the first sample, so it is left out of the description as well as the
    // drawing.
    EXPECT_FALSE(plot.describeNewest().contains(QStringLiteral("Old")));

    const QImage marked = plot.grab().toImage();
    int changed = 0;
    int changedNearMark = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != unmarked.pixel(x, y)) {
                ++changed;
                changedNearMark += std::abs(x - mark) <= 3;
            }
    EXPECT_GT(changedNearMark, 50) << "a line down the plot";
    // Every changed pixel lies within 3 columns of Firefox's mark, so nothing is drawn for Old.
    EXPECT_EQ(changed, changedNearMark) << "nothing else drawn";
}

// Times along the bottom, memory up the side in the table's unit, and how much of
// the span has been gathered.
TEST_F(DetailsWindowTest, ThePlotHasItsScalesAndSaysHowMuchItHasGathered)
{
    Language::use(Language::kEnglishKey);
    HistoryPlot plot(history);
    // Total memory is 8 GiB, so the side scale runs from 0 to 8.0 GB in four steps of 2.0 GB.
    EXPECT_EQ(plot.memoryScale(), (QStringList{"0 MB", "2.0 GB", "4.0 GB", "6.0 GB", "8.0 GB"}));
    const QLocale english(QLocale::English);
    const auto clock = [&](uint32_t time) {
        return english.toString(QDateTime::fromSecsSinceEpoch(time), QStringLiteral("HH:mm"));
    };
    const uint32_t first = 1'700'000'000;
    const uint32_t last = first + 3599;
    // Five labels, from the first sample's time to the last, formatted HH:mm in local time.
    const QStringList times = plot.timeScale();
    ASSERT_EQ(times.size(), 5);
    EXPECT_EQ(times.front(), clock(first));
    EXPECT_EQ(times[2], clock(first + (last - first) / 2));
    EXPECT_EQ(times.back(), clock(last));
    // First to last sample is 3599 s, shown as whole minutes: 59 min.
    EXPECT_EQ(plot.gatheredNote(), QStringLiteral("Gathered so far: 59 min"));
    plot.setSpan(HistoryPlot::Span::Day);
    EXPECT_EQ(plot.gatheredNote(), QStringLiteral("Gathered so far: 1 h 00 min")) << "from the first whole minute";

    // Half a minute old: the hour says so, the day has no minute yet.
    MemoryHistory young;
    // Thirty samples, one per second, with only total memory set.
    for (uint32_t s = 0; s < 30; ++s) {
        MemorySample sample{};
        sample.time = first + s;
        sample.totalKiB = 8u << 20;
        young.record(sample);
    }
    Language::use(Language::kSpanishKey);
    HistoryPlot spanish(young);
    // Thirty samples span 29 s, which the hour view shows in seconds.
    EXPECT_EQ(spanish.gatheredNote(), QStringLiteral("Reunido hasta ahora: 29 s"));
    spanish.setSpan(HistoryPlot::Span::Day);
    EXPECT_EQ(spanish.gatheredNote(), QStringLiteral("Reuniendo datos: el primer minuto aún no está completo"));
    // With the day span chosen and no whole minute yet gathered, neither scale has labels.
    EXPECT_TRUE(spanish.memoryScale().isEmpty());
    EXPECT_TRUE(spanish.timeScale().isEmpty());
}

// The "Free memory" button, on a cgroup-v2 machine with the user's units, one unit of
// another user's and the rest of the session, and on one whose memory controller is on
// cgroup v1.
class FreeButtonTest : public ::testing::Test {
protected:
    FreeButtonTest()
    {
        using support::MB;
        // app.slice holds 700 MB for the user, 300 MB of it in the Firefox scope. The intruder
        // scope sits under the same user service but is owned by getuid() rather than
        // support::kUser, and the tests expect it to be reported as another user's.
        system.userCgroup(QStringLiteral("app.slice"), 700 * MB);
        system.userCgroup(QStringLiteral("app.slice/app-gnome-firefox-4021.scope"), 300 * MB);
        system.cgroup(support::kUserService + QStringLiteral("/app.slice/app-intruder-5.scope"), getuid(), 100 * MB);
    }

    std::unique_ptr<DetailsWindow> open()
    {
        Language::use(Language::kEnglishKey);
        // Builds the window without showing it and refreshes directly, so rows arrive without the
        // refresh timer.
        auto window = std::make_unique<DetailsWindow>(history, applicationHistory, reader, system.root());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->refresh();
        settle();
        settle();
        return window;
    }
    // The rows asked for have come from the reader's thread.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !reader.isReading(); }, 10'000));
    }

    support::FakeSystem system;
    // Lists applications for support::kUser from the fake system's root.
    ApplicationReader reader{ApplicationList(system.root(), support::kUser, DesktopEntries({}, {}))};
    MemoryHistory history;
    ApplicationHistory applicationHistory;
};

TEST_F(FreeButtonTest, EnabledForTheUsersOwnUnitElseDisabledWithTheReason)
{
    std::unique_ptr<DetailsWindow> window = open();
    // With no row selected the button is disabled.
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
        // Each case selects a row by its id and checks the button's enabled state and tooltip; an
        // enabled button has an empty tooltip.
        window->selectApplication(QString::fromLatin1(c.id));
        settle();
        ASSERT_EQ(window->applicationModel->rows()[size_t(window->applications->currentIndex().row())].id,
                  QString::fromLatin1(c.id));
        EXPECT_EQ(window->freeButton->isEnabled(), c.enabled) << c.id;
        EXPECT_EQ(window->freeButton->toolTip(), QString::fromUtf8(c.tooltip)) << c.id;
    }
    // A disabled button's tooltip follows the language switch too.
    Language::use(Language::kSpanishKey);
    EXPECT_EQ(window->freeButton->text(), QStringLiteral("Liberar memoria"));
    EXPECT_EQ(window->freeButton->toolTip(), QStringLiteral("Solo se puede liberar por separado una aplicación "
                                                            "iniciada como unidad propia."));

    // The memory controller on cgroup v1: the applications are programs, none can be freed alone.
    system.write(QStringLiteral("proc/self/cgroup"),
                 "4:memory:/user.slice\n0::/" + support::kUserService.toUtf8() + "\n");
    system.write(QStringLiteral("proc/300/comm"), "worker\n");
    system.write(QStringLiteral("proc/300/statm"), "1000 500 100 1 0 400 0\n");
    window->refresh();
    settle();
    // The program row's id stands as "worker@others".
    window->selectApplication(QStringLiteral("worker@others"));
    settle();
    ASSERT_TRUE(window->applications->currentIndex().isValid());
    EXPECT_FALSE(window->freeButton->isEnabled());
    EXPECT_EQ(window->freeButton->toolTip(), QStringLiteral("Este sistema no permite a un programa pedir que se "
                                                            "libere la memoria de una aplicación."));
}

// A unit of the user's may be named "session" or "system", as the two rows that are
// never freed as an application are: the row's kind decides, not its name.
TEST_F(FreeButtonTest, TheSessionAndTheSystemAreNeverFreedWhateverAUnitIsNamed)
{
    system.userCgroup(QStringLiteral("app.slice/session.service"), 20 * support::MB);
    system.userCgroup(QStringLiteral("app.slice/system.service"), 10 * support::MB);
    std::unique_ptr<DetailsWindow> window = open();
    QAbstractItemModel* shown = window->applications->model();
    int checked = 0;
    for (int row = 0; row < shown->rowCount(); ++row) {
        window->applications->setCurrentIndex(shown->index(row, 0));
        settle();
        const ApplicationUsage& usage =
            window->applicationModel->rows()[size_t(window->applicationOrder->mapToSource(shown->index(row, 0)).row())];
        // Only rows whose id is session or system are checked. Whether the row is the user's own
        // unit or the built-in row decides, not the name.
        if (usage.id != QLatin1String("session") && usage.id != QLatin1String("system"))
            continue;
        ++checked;
        const bool application = usage.kind == ApplicationUsage::Kind::Application;
        EXPECT_EQ(window->freeButton->isEnabled(), application) << usage.key().toStdString();
        EXPECT_EQ(window->freeButton->toolTip().isEmpty(), application) << usage.key().toStdString();
    }
    // Four rows are expected: the two units named session and system, and the built-in session and
    // system rows.
    EXPECT_EQ(checked, 4) << "two units and the session's and the system's rows";
}

TEST_F(FreeButtonTest, FreesTheSelectedUnitOffTheInterfaceThreadAndShowsTheReport)
{
    std::unique_ptr<DetailsWindow> window = open();
    support::FakeKernel kernel(system);
    Qt::HANDLE writingThread = nullptr;
    // Records the thread that performed the kernel write, to prove the reclaim ran off the
    // interface thread.
    kernel.onWrite = [&writingThread] { writingThread = QThread::currentThreadId(); };
    // The fake kernel receives the reclaim writes, and its clock replaces the real one for timing.
    window->reclaimWriter = &kernel;
    window->reclaimClock = [&kernel] { return kernel.now; };
    window->selectApplication(QStringLiteral("firefox"));
    settle();
    ASSERT_TRUE(window->freeButton->isEnabled());

    QEventLoop loop;
    QObject::connect(window.get(), &DetailsWindow::freeingFinished, &loop, &QEventLoop::quit);
    window->freeButton->click();
    // The button turns off as soon as it is clicked and stays off until the reclaim finishes.
    EXPECT_FALSE(window->freeButton->isEnabled()) << "one reclaim at a time";
    // If freeing already finished during click(), freeingFinished has been emitted, and entering
    // the loop would wait forever; the loop runs only while freeing is still going.
    if (window->isFreeing())
        loop.exec();
    ASSERT_FALSE(window->isFreeing());

    ASSERT_FALSE(kernel.writes.empty());
    EXPECT_NE(writingThread, QThread::currentThreadId()) << "the kernel is asked off the interface thread";
    // Every write goes to memory.reclaim of the selected scope, not its parent slice or the
    // intruder's.
    for (const support::FakeKernel::Write& write : kernel.writes)
        EXPECT_TRUE(write.path.endsWith(QLatin1String("app-gnome-firefox-4021.scope/memory.reclaim")))
            << write.path.toStdString();
    EXPECT_FALSE(window->freeReport->isHidden());
    const QStringList lines = window->freeReport->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // In the table's unit: the unit's 300 MiB read as the table reads them.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("firefox: Freed 300 MB (free "))) << lines[0].toStdString();
    // The second line names the scope itself, with its size before and after the reclaim.
    EXPECT_EQ(lines[1], QStringLiteral("app-gnome-firefox-4021.scope: 300 MB → 0 MB"));
    EXPECT_TRUE(shownToolTip(window->freeReport->toolTip()).contains(QStringLiteral("300 MB →")))
        << window->freeReport->toolTip().toStdString();
    // After reclaiming, the button is enabled again for the next request.
    EXPECT_TRUE(window->freeButton->isEnabled());
}

// "Pause" beside "Free memory": it freezes the selected application's unit, its row says
// it is paused and the button resumes it; freeing a paused application says how much of
// its memory stays. Rows that are not the user's own unit cannot be paused, and say why.
TEST_F(FreeButtonTest, PausesAndResumesTheSelectedUnitAndItsRowSaysSo)
{
    // Only the Firefox and intruder scopes get a freezer file; the intruder's is owned by
    // getuid(), not support::kUser.
    system.freezer(support::kUserService + QStringLiteral("/app.slice/app-gnome-firefox-4021.scope"), support::kUser);
    system.freezer(support::kUserService + QStringLiteral("/app.slice/app-intruder-5.scope"), getuid());
    std::unique_ptr<DetailsWindow> window = open();
    support::FakeFreezer freezer;
    // The fake freezer takes the pause writes, so the checks below can read cgroup.freeze straight
    // from the fake tree.
    window->reclaimWriter = &freezer;
    const auto nameShown = [&] {
        return window->applications->model()->data(window->applications->currentIndex()).toString();
    };
    for (const auto& [id, tooltip] :
         {std::pair{"intruder", "This application belongs to another user."},
          std::pair{"session", "Only an application that runs as a unit of its own can be paused."}}) {
        window->selectApplication(QString::fromLatin1(id));
        settle();
        EXPECT_FALSE(window->pauseButton->isEnabled()) << id;
        EXPECT_EQ(window->pauseButton->toolTip(), QString::fromLatin1(tooltip)) << id;
    }

    window->selectApplication(QStringLiteral("firefox"));
    settle();
    ASSERT_TRUE(window->pauseButton->isEnabled()) << window->pauseButton->toolTip().toStdString();
    EXPECT_EQ(window->pauseButton->text(), QStringLiteral("Pause"));
    window->pauseButton->click();
    const QString freeze = system.cgroupFile(
        support::kUserService + QStringLiteral("/app.slice/app-gnome-firefox-4021.scope"), "cgroup.freeze");
    // Reads cgroup.freeze and trims it; a file that cannot be opened reads as empty.
    const auto written = [&freeze] {
        QFile file(freeze);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    // Writing "1" to cgroup.freeze freezes the unit in cgroup v2, and the button turns into
    // Resume.
    EXPECT_EQ(written(), "1");
    EXPECT_EQ(window->pauseButton->text(), QStringLiteral("Resume"));
    EXPECT_EQ(nameShown(), QStringLiteral("firefox (paused)"));
    window->refresh();
    settle();
    // After a refresh the paused mark comes from what is read, not from state the window keeps.
    EXPECT_EQ(nameShown(), QStringLiteral("firefox (paused)")) << "read again from cgroup.events";

    support::FakeKernel kernel(system);
    // Two steps of 64 MB, then the kernel finds only half a step more: 140 of the 300 MB stay.
    kernel.answers[QFileInfo(freeze).path()] = [](int write) { return write > 2 ? EAGAIN : 0; };
    window->reclaimWriter = &kernel;
    window->reclaimClock = [&kernel] { return kernel.now; };
    ASSERT_TRUE(window->freeButton->isEnabled());
    QEventLoop loop;
    QObject::connect(window.get(), &DetailsWindow::freeingFinished, &loop, &QEventLoop::quit);
    window->freeButton->click();
    if (window->isFreeing())
        loop.exec();
    const QStringList lines = window->freeReport->text().split(QLatin1Char('\n'));
    // A paused application's report gains a third line saying how much memory stays until it is
    // resumed.
    ASSERT_EQ(lines.size(), 3) << window->freeReport->text().toStdString();
    EXPECT_EQ(lines[2],
              QStringLiteral("firefox is paused: 140 MB of its memory stays where it is until it is resumed."));

    // The freezer goes back in as the writer before the resume click, since the fake kernel was
    // handling the reclaim.
    window->reclaimWriter = &freezer;
    window->pauseButton->click();
    EXPECT_EQ(written(), "0");
    EXPECT_EQ(window->pauseButton->text(), QStringLiteral("Pause"));
    EXPECT_EQ(nameShown(), QStringLiteral("firefox"));
    // After the resume, this program has no paused units left on record.
    EXPECT_TRUE(PausedUnits::ofThisProgram().empty());

    // cgroup v1: the applications are programs, and none can be paused on this system.
    system.write(QStringLiteral("proc/self/cgroup"), "4:memory:/user.slice\n1:name=systemd:/user.slice\n");
    system.write(QStringLiteral("proc/300/comm"), "worker\n");
    system.write(QStringLiteral("proc/300/statm"), "1000 500 100 1 0 400 0\n");
    window->refresh();
    settle();
    window->selectApplication(QStringLiteral("worker@others"));
    settle();
    ASSERT_TRUE(window->applications->currentIndex().isValid());
    EXPECT_FALSE(window->pauseButton->isEnabled());
    // The tooltip gives the system-wide reason, not one about this row.
    EXPECT_EQ(window->pauseButton->toolTip(), QStringLiteral("This system cannot pause an application: that needs "
                                                             "cgroup v2 and its freezer (Linux 5.2 or later)."));
}

} // namespace
