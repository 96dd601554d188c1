#include "details/ApplicationModel.h"
#include "details/DetailsTexts.h"

#include <QFileInfo>
#include <QIcon>
#include <algorithm>
#include <utility>

ApplicationModel::ApplicationModel(bool english, QObject* parent)
    : QAbstractTableModel(parent)
    , english_(english)
{
}

namespace {

// The rows from..to (inclusive) that differ between before and after, which hold the
// same items in the same order; from > to when none does.
template <typename Row, typename Differs>
std::pair<int, int> changedSpan(const std::vector<Row>& before, const std::vector<Row>& after, Differs differs)
{
    int from = static_cast<int>(after.size());
    int to = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        if (differs(before[i], after[i], i)) {
            from = std::min(from, static_cast<int>(i));
            to = static_cast<int>(i);
        }
    }
    return {from, to};
}

template <typename Row, typename Key>
bool sameItems(const std::vector<Row>& before, const std::vector<Row>& after, Key key)
{
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [&](const Row& a, const Row& b) { return key(a) == key(b); });
}

} // namespace

// The same applications in the same order (as from one second to the next, mostly)
// only change their figures: the view keeps its current row and scroll position and
// repaints what changed. Otherwise the table starts afresh.
void ApplicationModel::setRows(std::vector<ApplicationUsage> rows, std::vector<std::optional<int64_t>> changes)
{
    changes.resize(rows.size());
    if (!sameItems(rows_, rows, [](const ApplicationUsage& row) { return row.id; })) {
        beginResetModel();
        rows_ = std::move(rows);
        changes_ = std::move(changes);
        endResetModel();
        return;
    }
    const auto [from, to] =
        changedSpan(rows_, rows, [&](const ApplicationUsage& a, const ApplicationUsage& b, size_t i) {
            return a.memory != b.memory || a.anon != b.anon || a.file != b.file || a.swap != b.swap || a.name != b.name
                   || a.icon != b.icon || a.otherUsers != b.otherUsers || changes_[i] != changes[i];
        });
    rows_ = std::move(rows);
    changes_ = std::move(changes);
    if (from <= to)
        emit dataChanged(index(from, 0), index(to, ColumnCount - 1));
}

void ApplicationModel::setEnglish(bool english)
{
    english_ = english;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ApplicationModel::rowOf(const QString& id) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int ApplicationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ApplicationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ApplicationModel::iconOf(const ApplicationUsage& row) const
{
    if (row.icon.isEmpty())
        return {};
    const auto known = icons_.constFind(row.icon);
    if (known != icons_.constEnd())
        return *known;
    const QIcon icon = QFileInfo(row.icon).isAbsolute() ? QIcon(row.icon) : QIcon::fromTheme(row.icon);
    return *icons_.insert(row.icon, icon.isNull() ? QVariant() : QVariant(icon));
}

QVariant ApplicationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ApplicationUsage& row = rows_[size_t(index.row())];
    const auto size = [this](const std::optional<uint64_t>& bytes) {
        return bytes ? DetailsTexts::size(*bytes, english_) : QStringLiteral("—");
    };
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name: return DetailsTexts::applicationName(row, english_);
        case Memory: return DetailsTexts::size(row.memory, english_);
        case Anonymous: return size(row.anon);
        case File: return size(row.file);
        case Swap: return size(row.swap);
        case Change: return DetailsTexts::change(changes_[size_t(index.row())], english_);
        default: return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == Name)
        return iconOf(row);
    if (role == Qt::TextAlignmentRole && index.column() != Name)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Name && row.otherUsers)
        return DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Other users' processes are measured by their "
                                                                    "resident memory: pages they share are counted "
                                                                    "once for each."),
                                  english_);
    return {};
}

QVariant ApplicationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeadings[] = {
        QT_TRANSLATE_NOOP("DetailsTexts", "Application"), QT_TRANSLATE_NOOP("DetailsTexts", "Memory"),
        QT_TRANSLATE_NOOP("DetailsTexts", "Anonymous"),   QT_TRANSLATE_NOOP("DetailsTexts", "File"),
        QT_TRANSLATE_NOOP("DetailsTexts", "Swap"),        QT_TRANSLATE_NOOP("DetailsTexts", "Change 10 min"),
    };
    return section >= 0 && section < ColumnCount ? DetailsTexts::text(kHeadings[section], english_) : QVariant();
}

ProcessModel::ProcessModel(bool english, QObject* parent)
    : QAbstractTableModel(parent)
    , english_(english)
{
}

void ProcessModel::setProcesses(std::vector<ProcessUsage> processes)
{
    if (!sameItems(processes_, processes, [](const ProcessUsage& process) { return process.pid; })) {
        beginResetModel();
        processes_ = std::move(processes);
        endResetModel();
        return;
    }
    const auto [from, to] =
        changedSpan(processes_, processes, [](const ProcessUsage& a, const ProcessUsage& b, size_t) {
            return a.memory != b.memory || a.commandLine != b.commandLine || a.measuredByRss != b.measuredByRss;
        });
    processes_ = std::move(processes);
    if (from <= to)
        emit dataChanged(index(from, 0), index(to, ColumnCount - 1));
}

void ProcessModel::setEnglish(bool english)
{
    english_ = english;
    if (!processes_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ProcessModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(processes_.size());
}

int ProcessModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProcessModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ProcessUsage& process = processes_[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Pid: return process.pid;
        case Memory: return DetailsTexts::size(process.memory, english_);
        case CommandLine: return process.commandLine;
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() != CommandLine)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == CommandLine)
        return process.commandLine;
    return {};
}

QVariant ProcessModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeadings[] = {QT_TRANSLATE_NOOP("DetailsTexts", "PID"),
                                            QT_TRANSLATE_NOOP("DetailsTexts", "Memory"),
                                            QT_TRANSLATE_NOOP("DetailsTexts", "Command line")};
    return section >= 0 && section < ColumnCount ? DetailsTexts::text(kHeadings[section], english_) : QVariant();
}
