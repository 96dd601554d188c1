#include "details/DetailsWindow.h"
#include "details/ApplicationModel.h"
#include "details/ApplicationReclaim.h"
#include "details/DetailsTexts.h"
#include "details/HistoryPlot.h"
#include "details/WatchTexts.h"

#include "app/ReclaimReportText.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int kRefreshMs = 1000;

QTreeView* makeTable(QAbstractItemModel* model, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(false);
    return view;
}
} // namespace

DetailsWindow::DetailsWindow(const MemoryHistory& history, ApplicationHistory& applicationHistory, ApplicationList list,
                             bool english, const QString& root, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , history_(history)
    , applicationHistory_(applicationHistory)
    , list_(std::move(list))
    , pressureFile_(root)
    , english_(english)
{
    setObjectName(QStringLiteral("DetailsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);

    summary = new QLabel(this);
    spanChoice = new QComboBox(this);
    spanChoice->addItems({QString(), QString()});
    pressure = new QLabel(this);
    pressure->setWordWrap(true);
    plot = new HistoryPlot(history_, english_, this);

    applicationModel = new ApplicationModel(english_, this);
    applications = makeTable(applicationModel, this);
    applications->setObjectName(QStringLiteral("applications"));
    applications->header()->setSectionResizeMode(ApplicationModel::Name, QHeaderView::Stretch);
    processModel = new ProcessModel(english_, this);
    processes = makeTable(processModel, this);
    processes->setObjectName(QStringLiteral("processes"));
    processes->header()->setSectionResizeMode(ProcessModel::CommandLine, QHeaderView::Stretch);
    processesTitle = new QLabel(this);
    processesTitle->setBuddy(processes);
    freeButton = new QPushButton(this);
    freeButton->setObjectName(QStringLiteral("freeButton"));
    freeReport = new QLabel(this);
    freeReport->setObjectName(QStringLiteral("freeReport"));
    freeReport->setWordWrap(true);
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
    processesBar->addWidget(freeButton);
    lowerLayout->addLayout(processesBar);
    lowerLayout->addWidget(processes);
    lowerLayout->addWidget(freeReport);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(plot);
    splitter->addWidget(applications);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pressure);
    layout->addWidget(splitter, 1);

    connect(spanChoice, &QComboBox::currentIndexChanged, this,
            [this](int index) { plot->setSpan(index == 1 ? HistoryPlot::Span::Day : HistoryPlot::Span::Hour); });
    connect(applications->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DetailsWindow::showProcessesOfSelection);
    connect(freeButton, &QPushButton::clicked, this, &DetailsWindow::freeSelected);
    // Escape closes it, as a dialog would.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &DetailsWindow::refresh);

    applyTexts();
    showProcessesOfSelection();
    resize(760, 640);
    applications->setFocus();
}

DetailsWindow::~DetailsWindow()
{
    if (freeThread_) {
        freeThread_->wait();
        delete freeThread_;
    }
}

void DetailsWindow::setEnglish(bool english)
{
    if (english == english_)
        return;
    english_ = english;
    plot->setEnglish(english);
    applicationModel->setEnglish(english);
    processModel->setEnglish(english);
    applyTexts();
    showProcessesOfSelection();
    if (!freeReport->text().isEmpty())
        showFreeReport();
}

void DetailsWindow::applyTexts()
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source, english_); };
    setWindowTitle(say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory details")));
    freeButton->setText(WatchTexts::freeButton(english_));
    spanChoice->setItemText(0, say(QT_TRANSLATE_NOOP("DetailsTexts", "Last hour")));
    spanChoice->setItemText(1, say(QT_TRANSLATE_NOOP("DetailsTexts", "Last day")));
    if (!history_.lastHour().empty()) {
        const MemorySample& now = history_.lastHour().newest();
        summary->setText(say(QT_TRANSLATE_NOOP("DetailsTexts", "Total %1, available %2"))
                             .arg(DetailsTexts::size(uint64_t(now.totalKiB) * 1024, english_),
                                  DetailsTexts::size(now.availableKiB() * 1024, english_)));
    }
    showPressure(lastPressure_);
}

void DetailsWindow::showPressure(const platform::PressureReading& reading)
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source, english_); };
    const QLocale locale(english_ ? QLocale::English : QLocale::Spanish);
    switch (reading.status) {
    case platform::PressureReading::Status::Known:
        pressure->setText(
            say(QT_TRANSLATE_NOOP("DetailsTexts", "Memory pressure: some %1 %, full %2 % (last 10 s)"))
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

void DetailsWindow::refresh()
{
    const QString selected = selectedId();
    std::vector<ApplicationUsage> rows = list_.read();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    applicationHistory_.record(now, rows);
    std::vector<std::optional<int64_t>> changes;
    changes.reserve(rows.size());
    for (const ApplicationUsage& row : rows)
        changes.push_back(applicationHistory_.change(row.id, row.memory, now));
    {
        // The selection is put back on the same application, wherever it moved.
        const QSignalBlocker quiet(applications->selectionModel());
        applicationModel->setRows(std::move(rows), std::move(changes));
    }
    lastPressure_ = pressureFile_.read();
    applyTexts();
    plot->update();
    if (!selected.isEmpty())
        selectApplication(selected);
    else
        showProcessesOfSelection();
}

void DetailsWindow::selectApplication(const QString& id)
{
    const int row = applicationModel->rowOf(id);
    if (row < 0) {
        showProcessesOfSelection();
        return;
    }
    const QModelIndex index = applicationModel->index(row, 0);
    {
        const QSignalBlocker quiet(applications->selectionModel());
        applications->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                   | QItemSelectionModel::Rows);
    }
    showProcessesOfSelection();
}

const ApplicationUsage* DetailsWindow::selectedRow() const
{
    const QModelIndex current = applications->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= applicationModel->rowCount())
        return nullptr;
    return &applicationModel->rows()[size_t(current.row())];
}

QString DetailsWindow::selectedId() const
{
    const ApplicationUsage* row = selectedRow();
    return row ? row->id : QString();
}

void DetailsWindow::showProcessesOfSelection()
{
    const auto say = [this](const char* source) { return DetailsTexts::text(source, english_); };
    updateFreeButton();
    const ApplicationUsage* row = selectedRow();
    if (!row) {
        processesTitle->setText(say(QT_TRANSLATE_NOOP("DetailsTexts", "Processes")));
        processModel->setProcesses({});
        return;
    }
    processesTitle->setText(
        say(QT_TRANSLATE_NOOP("DetailsTexts", "Processes of %1")).arg(DetailsTexts::applicationName(*row, english_)));
    processModel->setProcesses(list_.processesOf(*row));
}

void DetailsWindow::updateFreeButton()
{
    const ApplicationUsage* row = selectedRow();
    if (!row || freeThread_) {
        freeButton->setEnabled(false);
        freeButton->setToolTip(QString());
        return;
    }
    const ApplicationReclaim reclaim(list_.root(), list_.uid(), row->id);
    freeButton->setEnabled(reclaim.possible());
    freeButton->setToolTip(reclaim.whyNot(english_));
}

void DetailsWindow::freeSelected()
{
    const ApplicationUsage* row = selectedRow();
    if (!row || freeThread_)
        return;
    const ApplicationReclaim reclaim(list_.root(), list_.uid(), row->id);
    if (!reclaim.possible())
        return;
    freeingName_ = DetailsTexts::applicationName(*row, english_);
    freeThread_ = QThread::create(
        [this, reclaim, writer = reclaimWriter, clock = reclaimClock] { freeResult_ = reclaim.run(*writer, clock); });
    connect(freeThread_, &QThread::finished, this, [this] {
        freeThread_->deleteLater();
        freeThread_ = nullptr;
        showFreeReport();
        updateFreeButton();
        emit freeingFinished();
    });
    updateFreeButton();
    freeThread_->start();
}

// "Firefox: Freed 300 MB (free 300 → 600 MB, available 900 → 1200 MB)", then each of
// its units before and after; the technical account in the tooltip.
void DetailsWindow::showFreeReport()
{
    QStringList lines{freeingName_ + QStringLiteral(": ") + ReclaimReportText::summary(freeResult_, english_)};
    for (const platform::CgroupReclaim& unit : freeResult_.cgroups)
        lines << QStringLiteral("%1: %2 MB → %3 MB")
                     .arg(unit.path.section(QLatin1Char('/'), -1))
                     .arg(ReclaimReportText::megabytes(unit.currentBefore))
                     .arg(ReclaimReportText::megabytes(unit.currentAfter));
    freeReport->setText(lines.join(QLatin1Char('\n')));
    freeReport->setToolTip(ReclaimReportText::details(freeResult_, english_).trimmed());
    freeReport->show();
}

void DetailsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!refreshTimer->isActive()) {
        refresh();
        refreshTimer->start();
    }
}

void DetailsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    refreshTimer->stop();
}
