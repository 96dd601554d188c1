/*
 * Builds the memory details window: a summary and pressure line, a tabbed history plot and
 * breakdown table, the applications table with its filter, and the selected application's
 * processes with pause and free buttons. A one-second timer runs only while the window is shown.
 * Each tick asks the ApplicationReader for a read and rereads pressure, and the reader's rowsRead
 * signal brings the rows, the breakdown and, for the followed key, processes and reclaim and pause
 * plans into showRead. The selection decides what the reader follows: showProcessesOfSelection
 * switches follow() to the selected row's key and clears that row's old state until the next read
 * comes. Freeing runs in its own QThread, which the destructor waits for.
 */
#include "details/DetailsWindow.h"
#include "details/DetailsAccessibility.h"
#include "details/ApplicationModel.h"
#include "core/applications/ApplicationPause.h"
#include "core/applications/ApplicationReclaim.h"
#include "core/language/DetailsTexts.h"
#include "core/language/Language.h"
#include "details/HistoryPlot.h"
#include "core/language/WatchTexts.h"

#include "core/language/ReclaimReportText.h"
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The refresh period, in milliseconds, while the window is visible.
constexpr int kRefreshMs = 1000;
// The size asked for on opening; placeOnScreen centres it and keeps it within the screen's free
// area.
constexpr QSize kOpeningSize(760, 640);

// A label that shows its text as it stands, whatever markup it seems to hold.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A table of rows, one selected at a time, that looks like a list; a screen reader
// reads it as a table of cells.
void makeTableLook(QTableView* view)
{
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setTabKeyNavigation(false); // Tab leaves the table, as in the rest of the window
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    // Rows one line high, as a list's.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(0);
    // Rows are the line height plus 4 px. The minimum of 0 keeps the header's own minimum from
    // making them taller.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(false);
    // A header and two rows at least: the window fits a small screen at scale 2.
    view->setMinimumHeight(view->fontMetrics().height() * 4);
}

QTableView* makeTable(QAbstractItemModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    makeTableLook(view);
    return view;
}
} // namespace

// Every widget is built before the layouts and connections, and the texts are applied once. The
// refresh timer starts only in showEvent, so nothing is read before the window first shows.
DetailsWindow::DetailsWindow(const MemoryHistory& history, ApplicationHistory& applicationHistory,
                             ApplicationReader& reader, const QString& root, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , history_(history)
    , applicationHistory_(applicationHistory)
    , reader_(&reader)
    , pressureFile_(root)
{
    setObjectName(QStringLiteral("DetailsWindow"));
    // Closing deletes the window. The destructor then stops following in the reader and waits for
    // any freeing thread.
    setAttribute(Qt::WA_DeleteOnClose);

    summary = plainLabel(this);
    spanChoice = new QComboBox(this);
    spanChoice->setObjectName(QStringLiteral("span"));
    // Two empty items whose texts applyTexts sets. Index 0 is the hour and 1 the day, which the
    // currentIndexChanged handler relies on.
    spanChoice->addItems({QString(), QString()});
    pressure = plainLabel(this);
    pressure->setWordWrap(true);
    plot = new HistoryPlot(history_, this);
    compressedSwap = plainLabel(this);
    compressedSwap->setObjectName(QStringLiteral("compressedSwap"));
    compressedSwap->setWordWrap(true);
    // Hidden until showBreakdown has a compressed-swap line to show.
    compressedSwap->hide();
    // Three columns: part, size, share. The part stretches, and the figures fit their contents.
    breakdown = new QTableWidget(0, 3, this);
    breakdown->setObjectName(QStringLiteral("breakdown"));
    makeTableLook(breakdown);
    breakdown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    breakdown->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    breakdown->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    breakdown->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    views = new QTabWidget(this);
    views->setObjectName(QStringLiteral("views"));
    views->addTab(plot, QString());
    views->addTab(breakdown, QString());
    // No taller at its smallest than the plot alone: the window still fits a small
    // screen at scale 2, the plot giving up the tab bar's height there.
    views->setMinimumHeight(plot->minimumSizeHint().height());

    DetailsAccessibility::install();
    applicationModel = new ApplicationModel(this);
    // The view sees only the proxy. An index from the view must be mapped to the model before
    // rows_ is read, as selectedRow and selectSourceRow do.
    applicationOrder = new ApplicationFilter(applicationModel, this);
    applications = makeTable(applicationOrder, this);
    applications->setObjectName(QStringLiteral("applications"));
    applications->horizontalHeader()->setSectionResizeMode(ApplicationModel::Name, QHeaderView::Stretch);
    // Largest first until the user clicks another column's header.
    applications->horizontalHeader()->setSortIndicator(ApplicationModel::Memory, Qt::DescendingOrder);
    applications->setSortingEnabled(true);
    // The viewport's Enter and Leave events, caught in eventFilter, tell showRead whether it may
    // sort again.
    applications->viewport()->installEventFilter(this);
    filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setClearButtonEnabled(true);
    processModel = new ProcessModel(this);
    processes = makeTable(processModel, this);
    processes->setObjectName(QStringLiteral("processes"));
    processes->horizontalHeader()->setSectionResizeMode(ProcessModel::CommandLine, QHeaderView::Stretch);
    processesTitle = plainLabel(this);
    processesTitle->setBuddy(processes);
    // However long the name, the title never widens the window: it is cut where it ends.
    processesTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    freeButton = new QPushButton(this);
    freeButton->setObjectName(QStringLiteral("freeButton"));
    pauseButton = new QPushButton(this);
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    freeReport = plainLabel(this);
    freeReport->setObjectName(QStringLiteral("freeReport"));
    freeReport->setWordWrap(true);
    // The report can be selected and copied with the mouse.
    freeReport->setTextInteractionFlags(Qt::TextSelectableByMouse);
    freeReport->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(summary, 1);
    top->addWidget(spanChoice);
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* processesBar = new QHBoxLayout;
    processesBar->addWidget(processesTitle, 1);
    processesBar->addWidget(pauseButton);
    processesBar->addWidget(freeButton);
    lowerLayout->addLayout(processesBar);
    lowerLayout->addWidget(processes);
    lowerLayout->addWidget(freeReport);
    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(filter);
    upperLayout->addWidget(applications);
    // Plot, applications and processes share the height 2:3:2, and none can be collapsed away.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(views);
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pressure);
    layout->addWidget(compressedSwap);
    layout->addWidget(splitter, 1);

    // The period is the plot's: it has nothing to say of the breakdown.
    connect(views, &QTabWidget::currentChanged, this,
            [this](int page) { spanChoice->setEnabled(views->widget(page) == plot); });
    // Index 1 is the day; any other index, -1 included, means the hour.
    connect(spanChoice, &QComboBox::currentIndexChanged, this,
            [this](int index) { plot->setSpan(index == 1 ? HistoryPlot::Span::Day : HistoryPlot::Span::Hour); });
    // Only the current row drives the processes pane. Changes made under a QSignalBlocker skip
    // this handler and call showProcessesOfSelection themselves.
    connect(applications->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DetailsWindow::showProcessesOfSelection);
    connect(freeButton, &QPushButton::clicked, this, &DetailsWindow::freeSelected);
    connect(pauseButton, &QPushButton::clicked, this, &DetailsWindow::pauseSelected);
    // Filtering may hide or reveal rows, so the order is renewed and the pane is checked again, in
    // case the selected row is now filtered out.
    connect(filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        applicationOrder->setFilterText(text);
        applicationOrder->sortAgain();
        showProcessesOfSelection();
    });

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &DetailsWindow::refresh);
    // Reads asked for through requestRead come back through this signal.
    connect(&reader, &ApplicationReader::rowsRead, this, &DetailsWindow::showRead);

    // Texts, column widths and the empty processes pane are set before the first show. Placement
    // uses the screen under the pointer at construction.
    applyTexts();
    sizeColumns();
    showProcessesOfSelection();
    placeOnScreen();
    applications->setFocus();
}

// Centred on the screen under the pointer, and never larger than what that screen
// leaves to windows (a screen at scale 2 may have half the room it seems to).
void DetailsWindow::placeOnScreen()
{
    const QRect area = platform::availableAreaAt(QCursor::pos());
    QRect wanted(QPoint(), kOpeningSize);
    // No known screen: the window keeps only its opening size, and its position is left to the
    // window system.
    if (area.isEmpty()) {
        resize(wanted.size());
        return;
    }
    wanted.moveCenter(area.center());
    setGeometry(platform::fitWithin(wanted, area, platform::kUsualFrame));
}

DetailsWindow::~DetailsWindow()
{
    // Stops the reader following this window's row once the window is gone.
    if (reader_)
        reader_->follow(QString());
    // A running free must end before the window goes, since its lambda writes freeResult_ in this
    // object. The thread is deleted here rather than by the finished handler.
    if (freeThread_) {
        freeThread_->wait();
        delete freeThread_;
    }
}

void DetailsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends LanguageChange when a translator is installed or removed; every text is then
    // rebuilt.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DetailsWindow::retranslate()
{
    // The models go first, so the headers are in the new language before sizeColumns measures
    // them.
    applicationModel->retranslate();
    processModel->retranslate();
    applyTexts();
    sizeColumns();
    showProcessesOfSelection();
    // A report already shown is redrawn in the new language. An empty report has never been shown
    // and stays hidden.
    if (!freeReport->text().isEmpty())
        showFreeReport();
}

// Each figure's column as wide as its heading, which differs by language; done when the
// language is set, so that a column the user widened stays as it is.
void DetailsWindow::sizeColumns()
{
    QHeaderView* header = applications->horizontalHeader();
    // Memory through Change; the name column stretches instead. A column is never narrower than
    // the default section size, so a short heading still leaves room for the figures.
    for (int column = ApplicationModel::Memory; column < ApplicationModel::ColumnCount; ++column)
        header->resizeSection(column, std::max(header->sectionSizeHint(column), header->defaultSectionSize()));
}

void DetailsWindow::applyTexts()
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source); };
    setWindowTitle(say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory details")));
    freeButton->setText(WatchTexts::freeButton());
    spanChoice->setItemText(0, say(QT_TRANSLATE_NOOP("DetailsTexts", "Last hour")));
    spanChoice->setItemText(1, say(QT_TRANSLATE_NOOP("DetailsTexts", "Last day")));
    filter->setPlaceholderText(say(QT_TRANSLATE_NOOP("DetailsTexts", "Filter by name or id")));
    // What a screen reader calls the field, the tables and the plot.
    filter->setAccessibleName(filter->placeholderText());
    applications->setAccessibleName(say(QT_TRANSLATE_NOOP("DetailsTexts", "Applications")));
    processes->setAccessibleName(say(QT_TRANSLATE_NOOP("DetailsTexts", "Processes")));
    plot->setAccessibleName(say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory over time")));
    views->setTabText(views->indexOf(plot), say(QT_TRANSLATE_NOOP("DetailsTexts", "Over time")));
    views->setTabText(views->indexOf(breakdown), say(QT_TRANSLATE_NOOP("DetailsTexts", "Where it is now")));
    breakdown->setAccessibleName(say(QT_TRANSLATE_NOOP("DetailsTexts", "Where the memory is now")));
    // The headings are set again on each call, so they follow the language.
    breakdown->setHorizontalHeaderLabels({say(QT_TRANSLATE_NOOP("DetailsTexts", "Part")),
                                say(QT_TRANSLATE_NOOP("DetailsTexts", "Size")),
                                say(QT_TRANSLATE_NOOP("DetailsTexts", "Share"))});
    // The summary, the pressure line and the breakdown hold translated text too.
    showFigures();
}

void DetailsWindow::showFigures()
{
    // Before the first sample, the summary keeps its previous text, which starts empty.
    if (!history_.lastHour().empty()) {
        const MemorySample& now = history_.lastHour().newest();
        // KiB are turned into bytes for size(); totalKiB is widened to 64 bits before the product.
        summary->setText(DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Total %1, available %2"))
                             .arg(DetailsTexts::size(uint64_t(now.totalKiB) * 1024),
                                  DetailsTexts::size(now.availableKiB() * 1024)));
    }
    showPressure(lastPressure_);
    showBreakdown();
}

void DetailsWindow::showBreakdown()
{
    // An empty line hides the label, and any other line shows it.
    const QString swapLine = DetailsTexts::compressedSwap(memory_, compressed_);
    compressedSwap->setText(swapLine);
    compressedSwap->setVisible(!swapLine.isEmpty());
    const std::vector<MemoryBreakdown::Row>& rows = breakdown_.rows;
    // The cells stay and their texts change, so that a screen reader keeps its place.
    const auto cell = [this](int row, int column) {
        QTableWidgetItem* item = breakdown->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            breakdown->setItem(row, column, item);
        }
        return item;
    };
    // Before the first read, one placeholder row says so, and its emptied cells drop any old
    // figures.
    if (rows.empty()) {
        breakdown->setRowCount(1);
        cell(0, 0)->setText(DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Not read yet")));
        cell(0, 1)->setText(QString());
        cell(0, 2)->setText(QString());
        return;
    }
    breakdown->setRowCount(int(rows.size()));
    const QLocale locale = Language::locale();
    for (size_t i = 0; i < rows.size(); ++i) {
        const MemoryBreakdown::Row& row = rows[i];
        // Share of breakdown_.total, which is 0 when the total is 0 rather than a division by
        // zero. For example, 2 GiB of 8 GiB gives 25.0 %.
        const double share = breakdown_.total ? 100.0 * double(row.bytes) / double(breakdown_.total) : 0.0;
        QTableWidgetItem* part = cell(int(i), 0);
        part->setText(DetailsTexts::breakdownPart(row.part));
        part->setToolTip(DetailsTexts::breakdownPartExplained(row.part));
        cell(int(i), 1)->setText(DetailsTexts::size(row.bytes));
        cell(int(i), 2)->setText(locale.toString(share, 'f', 1) + QStringLiteral(" %"));
    }
}

void DetailsWindow::showPressure(const platform::PressureReading& reading)
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source); };
    const QLocale locale = Language::locale();
    // someAvg10 and fullAvg10 are the pressure file's percentages over the last 10 s, shown with
    // two decimals in the language's mark.
    switch (reading.status) {
    case platform::PressureReading::Status::Known:
        pressure->setText(
            say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory pressure (last 10 s): some programs waited %1 % of the "
                                                  "time, all at once %2 %"))
                .arg(locale.toString(reading.someAvg10, 'f', 2), locale.toString(reading.fullAvg10, 'f', 2)));
        break;
    case platform::PressureReading::Status::NoFile:
        pressure->setText(say(QT_TRANSLATE_NOOP(
            "DetailsTexts", "Memory pressure: unavailable (this kernel gives no pressure information)")));
        break;
    case platform::PressureReading::Status::Unreadable:
        pressure->setText(
            say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory pressure: unavailable (the pressure file cannot be read)")));
        break;
    }
}

// Asks for application rows, which come back through showRead, and reads pressure now; the summary
// and plot redraw from the history at once.
void DetailsWindow::refresh()
{
    reader_->requestRead();
    lastPressure_ = pressureFile_.read();
    showFigures();
    plot->update();
}

void DetailsWindow::showRead(const ApplicationRead& read)
{
    // The selected key is taken before the model changes, so the selection can be put back by key.
    const QString selected = selectedKey();
    std::vector<ApplicationUsage> rows = read.rows;
    breakdown_ = read.breakdown;
    memory_ = read.memory;
    compressed_ = read.compressed;
    showBreakdown();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    // Recorded before the changes are asked for, with the same timestamp.
    applicationHistory_.record(now, rows);
    std::vector<std::optional<int64_t>> changes;
    changes.reserve(rows.size());
    for (const ApplicationUsage& row : rows)
        changes.push_back(applicationHistory_.change(row.key(), row.memory, now));
    {
        // Each row keeps its place and the selection stays on it; only a row that
        // ended loses it.
        const QSignalBlocker quiet(applications->selectionModel());
        // With the selection model blocked, setRows and a new sort do not call
        // showProcessesOfSelection halfway through; it runs once below.
        applicationModel->setRows(std::move(rows), std::move(changes));
        applicationModel->setPausedIds(read.pausedIds);
        // The order catches up with the figures only while the pointer is elsewhere.
        if (!pointerOverApplications_)
            applicationOrder->sortAgain();
    }
    // If the current index no longer points at the same key, the row is found again by key. For a
    // row that ended, rowOfKey gives -1, and selectSourceRow only refreshes the pane.
    if (!selected.isEmpty() && selectedKey() != selected)
        selectSourceRow(applicationModel->rowOfKey(selected));
    else
        showProcessesOfSelection();
    // The processes, reclaim and pause of a read belong to followedKey. They are taken only while
    // that is still the selected row, so a read made for a row left behind is dropped.
    if (!read.followedKey.isEmpty() && read.followedKey == selectedKey()) {
        processModel->setProcesses(read.processes);
        reclaim_ = read.reclaim;
        pause_ = read.pause;
        updateFreeButton();
        updatePauseButton();
    }
}

void DetailsWindow::selectApplication(const QString& id)
{
    selectSourceRow(applicationModel->rowOf(id));
}

void DetailsWindow::selectSourceRow(int row)
{
    // Source row to proxy index. A row that is filtered out, or -1, gives an invalid index, and
    // the pane is then refreshed without touching the selection.
    const QModelIndex index =
        row < 0 ? QModelIndex() : applicationOrder->mapFromSource(applicationModel->index(row, 0));
    if (!index.isValid()) {
        showProcessesOfSelection();
        return;
    }
    {
        // Blocked so that showProcessesOfSelection runs exactly once, below.
        const QSignalBlocker quiet(applications->selectionModel());
        applications->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                   | QItemSelectionModel::Rows);
    }
    showProcessesOfSelection();
}

const ApplicationUsage* DetailsWindow::selectedRow() const
{
    const QModelIndex current = applicationOrder->mapToSource(applications->selectionModel()->currentIndex());
    // The bound check keeps the returned pointer within rows_.
    if (!current.isValid() || current.row() >= applicationModel->rowCount())
        return nullptr;
    // Points into the model's rows_; it lasts only until the next setRows.
    return &applicationModel->rows()[size_t(current.row())];
}

QString DetailsWindow::selectedKey() const
{
    const ApplicationUsage* row = selectedRow();
    return row ? row->key() : QString();
}

void DetailsWindow::showProcessesOfSelection()
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source); };
    const ApplicationUsage* row = selectedRow();
    // Another row's processes and reclaim are read for it; until they come it shows none.
    const QString key = row ? row->key() : QString();
    // Only a change of key resets the state, so the same row keeps its processes, reclaim and
    // pause from one read to the next.
    if (key != reader_->followedKey()) {
        reader_->follow(key);
        reclaim_.reset();
        pause_.reset();
        processModel->setProcesses({});
        // A read is asked for at once, so the new row's processes need not wait for the next tick.
        if (row)
            reader_->requestRead();
    }
    updateFreeButton();
    updatePauseButton();
    if (!row) {
        processesTitle->setText(say(QT_TRANSLATE_NOOP("DetailsTexts", "Processes")));
        return;
    }
    // nameOf is looked up by the key's row, so the title shows the folder where two programs share
    // a name.
    const QString name = applicationModel->nameOf(applicationModel->rowOfKey(row->key()));
    processesTitle->setText(say(QT_TRANSLATE_NOOP("DetailsTexts", "Processes of %1")).arg(name));
}

void DetailsWindow::updateFreeButton()
{
    // Only an application's row is freed alone: never the session's or the system's,
    // whatever a unit of the user's may be named (the reader plans those with no app
    // id: the reason is the system's, or that the row is no unit of its own).
    const ApplicationUsage* row = selectedRow();
    // Disabled while nothing is selected, while a free is running, or before the reader has sent a
    // reclaim plan for the row.
    if (!row || freeThread_ || !reclaim_) {
        freeButton->setEnabled(false);
        freeButton->setToolTip(QString());
        return;
    }
    // The tooltip gives the plan's reason whether or not the button is enabled.
    freeButton->setEnabled(row->kind == ApplicationUsage::Kind::Application && reclaim_->possible());
    freeButton->setToolTip(reclaim_->whyNot());
}

// What the reader found of the selected row decides the button: until its read
// comes, the button waits disabled.
void DetailsWindow::updatePauseButton()
{
    const ApplicationUsage* row = selectedRow();
    // Paused comes from the model's paused ids, so the label flips at once after pauseSelected
    // updates them.
    const bool paused = row && applicationModel->isPaused(*row);
    pauseButton->setText(paused ? QCoreApplication::translate("PauseTexts", "Resume")
                                : QCoreApplication::translate("PauseTexts", "Pause"));
    pauseButton->setEnabled(row && pause_ && pause_->possible());
    pauseButton->setToolTip(row && pause_ ? pause_->whyNot() : QString());
}

void DetailsWindow::pauseSelected()
{
    const ApplicationUsage* row = selectedRow();
    if (!row || !pause_ || !pause_->possible())
        return;
    const bool resuming = applicationModel->isPaused(*row);
    // 0 means success. Otherwise the paused ids are left as they were, and the next read shows the
    // units' real state.
    const int error = resuming ? pause_->resume(*reclaimWriter) : pause_->pause(*reclaimWriter);
    if (error == 0) {
        // The row says so at once; the next read confirms it from the units' cgroup.events.
        QStringList paused = applicationModel->pausedIds();
        if (resuming)
            paused.removeAll(row->id);
        else
            paused.append(row->id);
        applicationModel->setPausedIds(paused);
    }
    // Asked for in either case, so the next read confirms or corrects the row.
    reader_->requestRead();
    updatePauseButton();
}

void DetailsWindow::freeSelected()
{
    const ApplicationUsage* row = selectedRow();
    // The conditions of updateFreeButton are checked again here, since the state may have changed
    // before the click arrived.
    if (!row || freeThread_ || row->kind != ApplicationUsage::Kind::Application || !reclaim_ || !reclaim_->possible())
        return;
    // Copied by value, so the thread works on its own plan even if a later read replaces reclaim_
    // or a change of selection resets it.
    const ApplicationReclaim reclaim = *reclaim_;
    // The name and paused state are kept now, because the selection may change before the report
    // is shown.
    freeingName_ = DetailsTexts::applicationName(*row);
    freeingPaused_ = applicationModel->isPaused(*row);
    freeThread_ = QThread::create(
        [this, reclaim, writer = reclaimWriter, clock = reclaimClock] { freeResult_ = reclaim.run(*writer, clock); });
    connect(freeThread_, &QThread::finished, this, [this] {
        // deleteLater because the thread object is still sending finished. freeThread_ is cleared
        // first, so updateFreeButton can enable the button again.
        freeThread_->deleteLater();
        freeThread_ = nullptr;
        showFreeReport();
        updateFreeButton();
        emit freeingFinished();
    });
    // Called after freeThread_ is set, so the button stays disabled for the whole run.
    updateFreeButton();
    freeThread_->start();
}

// "Firefox: Freed 300 MB (free 300 → 600 MB, available 900 → 1,2 GB)", then each of
// its units before and after, in the table's unit; the technical account in the tooltip.
void DetailsWindow::showFreeReport()
{
    const ReclaimReportText::SizeText size = [](uint64_t bytes) { return DetailsTexts::size(bytes); };
    QStringList lines{freeingName_ + QStringLiteral(": ") + ReclaimReportText::summary(freeResult_, size)};
    for (const platform::CgroupReclaim& unit : freeResult_.cgroups)
        lines << QStringLiteral("%1: %2 → %3")
                     .arg(DetailsTexts::shortened(unit.path.section(QLatin1Char('/'), -1),
                                                  DetailsTexts::kShownNameLength),
                          size(unit.currentBefore), size(unit.currentAfter));
    // A paused application's memory stays where it is but for what was freed.
    if (freeingPaused_ && freeResult_.ran()) {
        // The sum of every unit's memory after the reclaim: what stays held while the application
        // is paused.
        uint64_t left = 0;
        for (const platform::CgroupReclaim& unit : freeResult_.cgroups)
            left += unit.currentAfter;
        lines << QCoreApplication::translate("PauseTexts", "%1 is paused: %2 of its memory stays where it is until it "
                                                           "is resumed.")
                     .arg(freeingName_, size(left));
    }
    freeReport->setText(lines.join(QLatin1Char('\n')));
    // The full technical account goes in the tooltip, with its surrounding whitespace trimmed.
    freeReport->setToolTip(DetailsTexts::plainToolTip(ReclaimReportText::details(freeResult_, size).trimmed()));
    freeReport->show();
}

void DetailsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Started only when stopped, so a repeated show does not start a second cycle; the first
    // refresh is immediate rather than a second later.
    if (!refreshTimer->isActive()) {
        refresh();
        refreshTimer->start();
    }
}

void DetailsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing is read while the window is hidden; showEvent refreshes on return.
    refreshTimer->stop();
}

// Escape closes the window, as a dialog's would; an open list (the period's) takes
// its own Escape and closes alone. In a filter that holds text, Escape empties it.
void DetailsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // While a popup such as the period list is open, the key is left to it.
    if (QApplication::activePopupWidget())
        return;
    if (filter->hasFocus() && !filter->text().isEmpty())
        filter->clear();
    else
        close();
}

bool DetailsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the applications viewport is watched, and the event always goes on to the default
    // handling.
    if (watched == applications->viewport()) {
        if (event->type() == QEvent::Enter)
            pointerOverApplications_ = true;
        else if (event->type() == QEvent::Leave)
            pointerOverApplications_ = false;
    }
    return QWidget::eventFilter(watched, event);
}
