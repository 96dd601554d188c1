/*
 * Keeps the rows of the memory table and the process table for Qt views, changing them in place so
 * that views keep their selection and scroll position. ApplicationModel takes each reading through
 * setRows and matches rows by key(), and it recomputes the names shared by several programs.
 * nameOf uses those shared names, and so do the display and sort roles and ApplicationFilter.
 * ApplicationFilter sorts by SortRole and hides rows by text. ProcessModel holds the processes of
 * one row and resets only when their pids change.
 */
#include "details/ApplicationModel.h"
#include "core/language/DetailsTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>

ApplicationModel::ApplicationModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

namespace {

// The rows from..to (inclusive) that differ between before and after, which hold the
// same items in the same order; from > to when none does.
template <typename Row, typename Differs>
std::pair<int, int> changedSpan(const std::vector<Row>& before, const std::vector<Row>& after, Differs differs)
{
    // from starts past the end and to at -1, so no differing row gives from > to. Differences at
    // rows 2 and 5 give {2, 5}. before is indexed by after's positions, so it must be at least as
    // long, which sameItems ensures.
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
    // The four-iterator std::equal gives false when the lengths differ, so a process that came or
    // went fails the test as well as a reordering does.
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [&](const Row& a, const Row& b) { return key(a) == key(b); });
}

} // namespace

// Each application keeps its row: the figures change in place (the view keeps its
// current row and scroll position and repaints what changed), an application that
// ended leaves its row, a new one takes a row at the end.
void ApplicationModel::setRows(std::vector<ApplicationUsage> rows, std::vector<std::optional<int64_t>> changes)
{
    // Pads changes to one entry per row; the entries added are empty, which shows as no figure.
    changes.resize(rows.size());
    // Maps each incoming key to its index; if a key comes twice, QHash::insert keeps the last
    // index.
    QHash<QString, size_t> incoming;
    incoming.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        incoming.insert(rows[i].key(), i);
    // The rows of applications that ended go, from the last up.
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (incoming.contains(rows_[size_t(i)].key()))
            continue;
        // Widens the removal to the run of ended rows just above, so that one beginRemoveRows
        // covers it. Going from the last row up keeps the rows not yet visited at their indices.
        // Example: if rows 3 to 5 ended and i is 5, first walks to 3 and rows 3..5 go together.
        int first = i;
        while (first > 0 && !incoming.contains(rows_[size_t(first - 1)].key()))
            --first;
        beginRemoveRows({}, first, i);
        rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
        changes_.erase(changes_.begin() + first, changes_.begin() + i + 1);
        endRemoveRows();
        // The loop's --i then resumes at the row just above the removed run.
        i = first;
    }
    // The rows that stay take their new figures.
    std::vector<bool> placed(rows.size(), false);
    int from = rowCount();
    int to = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // After the removal every remaining key is in incoming, so value() gives a real index.
        const size_t at = incoming.value(rows_[i].key());
        placed[at] = true;
        ApplicationUsage& before = rows_[i];
        ApplicationUsage& after = rows[at];
        // The change figure is compared too, so that the Change column repaints when only it
        // moved.
        const bool differs = before.memory != after.memory || before.anon != after.anon || before.file != after.file
                             || before.swap != after.swap || before.zswap != after.zswap
                             || before.zswapped != after.zswapped || before.name != after.name
                             || before.icon != after.icon || before.otherUsers != after.otherUsers
                             || changes_[i] != changes[at];
        if (differs) {
            from = std::min(from, int(i));
            to = int(i);
        }
        // Moved only after the comparison; rows[at] is marked placed, so its moved-from value is
        // never read again.
        before = std::move(after);
        changes_[i] = changes[at];
    }
    // New applications are appended in the order of the reading.
    std::vector<size_t> added;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!placed[i])
            added.push_back(i);
    // Kept to learn whether the set of shared names changed.
    const QSet<QString> sharedBefore = sharedNames_;
    if (!added.empty()) {
        beginInsertRows({}, rowCount(), rowCount() + int(added.size()) - 1);
        for (const size_t i : added) {
            rows_.push_back(std::move(rows[i]));
            changes_.push_back(changes[i]);
        }
        // Computed before endInsertRows, so views that read the new rows when they are told of
        // them already get the folder suffixes.
        findSharedNames();
        endInsertRows();
    } else {
        findSharedNames();
    }
    // A change in shared names can change the shown name of any row, so the whole table is marked
    // changed.
    if (sharedNames_ != sharedBefore && !rows_.empty()) {
        from = 0;
        to = rowCount() - 1;
    }
    if (from <= to)
        emit dataChanged(index(from, 0), index(to, ColumnCount - 1));
}

// Collects the Program names that occur more than once. The "\n@others" suffix keeps a user's
// program apart from the same program run by other users. Two own "python" rows make the name
// shared; one own and one of others do not.
void ApplicationModel::findSharedNames()
{
    QSet<QString> seen;
    sharedNames_.clear();
    for (const ApplicationUsage& row : rows_) {
        if (row.kind != ApplicationUsage::Kind::Program)
            continue;
        const QString name = row.name + (row.otherUsers ? QStringLiteral("\n@others") : QString());
        if (seen.contains(name))
            sharedNames_.insert(name);
        seen.insert(name);
    }
}

// An out-of-range row gives an empty text. A shared Program name gets its folder in brackets; a
// folder longer than kShownNameLength keeps its end behind "…", so the shown text is exactly that
// long (at a length of 20, "…" plus the last 19 characters).
QString ApplicationModel::nameOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const ApplicationUsage& usage = rows_[size_t(row)];
    const QString name = DetailsTexts::applicationName(usage);
    const QString shared = usage.name + (usage.otherUsers ? QStringLiteral("\n@others") : QString());
    if (usage.kind != ApplicationUsage::Kind::Program || usage.folder.isEmpty() || !sharedNames_.contains(shared))
        return name;
    // The folder's end tells two builds apart best: "…/build/src".
    const QString& folder = usage.folder;
    const int length = DetailsTexts::kShownNameLength;
    const QString shown = folder.size() <= length ? folder : QStringLiteral("…") + folder.right(length - 1);
    return QStringLiteral("%1 (%2)").arg(name, shown);
}

void ApplicationModel::retranslate()
{
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// First row whose id matches, or -1.
int ApplicationModel::rowOf(const QString& id) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// First row whose key() matches, or -1.
int ApplicationModel::rowOfKey(const QString& key) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key() == key)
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

// Icons are cached by their icon text, failed lookups included (stored as an empty QVariant), so a
// theme lookup runs once per icon. An absolute path is loaded as a file, anything else as a theme
// name.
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

// An unchanged list sends no signal. Only the Name column's display text shows "(paused)", so only
// that column is marked.
void ApplicationModel::setPausedIds(const QStringList& ids)
{
    if (ids == pausedIds_)
        return;
    pausedIds_ = ids;
    if (rowCount() > 0)
        emit dataChanged(index(0, Name), index(rowCount() - 1, Name), {Qt::DisplayRole});
}

bool ApplicationModel::isPaused(const ApplicationUsage& row) const
{
    // Only Application rows can show as paused; Program rows never do.
    return row.kind == ApplicationUsage::Kind::Application && pausedIds_.contains(row.id);
}

QVariant ApplicationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ApplicationUsage& row = rows_[size_t(index.row())];
    // A missing figure shows as a dash.
    const auto size = [this](const std::optional<uint64_t>& bytes) {
        return bytes ? DetailsTexts::size(*bytes) : QStringLiteral("—");
    };
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return isPaused(row) ? QCoreApplication::translate("PauseTexts", "%1 (paused)").arg(nameOf(index.row()))
                                 : nameOf(index.row());
        case Memory: return DetailsTexts::size(row.memory);
        case Anonymous: return size(row.anon);
        case File: return size(row.file);
        case Swap: return size(row.swap);
        case Change: return DetailsTexts::change(changes_[size_t(index.row())]);
        default: return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == Name)
        return iconOf(row);
    if (role == Qt::TextAlignmentRole && index.column() != Name)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == SortRole)
        return sortValue(index.row(), index.column());
    if (role == Qt::ToolTipRole && index.column() == Name) {
        // The program's folder, and how other users' processes are measured.
        QStringList lines;
        if (row.kind == ApplicationUsage::Kind::Program && !row.folder.isEmpty())
            lines << row.folder + (row.folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + row.name;
        if (row.otherUsers)
            lines << DetailsTexts::text(QT_TRANSLATE_NOOP("DetailsTexts", "Other users' processes are measured by "
                                                                          "their resident memory: pages they share "
                                                                          "are counted once for each."));
        return lines.isEmpty() ? QVariant() : QVariant(DetailsTexts::plainToolTip(lines.join(QLatin1Char('\n'))));
    }
    if (role == Qt::ToolTipRole && index.column() == Swap) {
        const QString zswap = DetailsTexts::applicationZswap(row);
        return zswap.isEmpty() ? QVariant() : QVariant(zswap);
    }
    return {};
}

QVariant ApplicationModel::sortValue(int rowIndex, int column) const
{
    const ApplicationUsage& row = rows_[size_t(rowIndex)];
    // A missing size sorts as -1, below every real size. A missing change sorts as the smallest
    // qlonglong, below any fall.
    const auto size = [](const std::optional<uint64_t>& bytes) { return bytes ? qlonglong(*bytes) : qlonglong(-1); };
    switch (column) {
    // Lower-cased so that the sort ignores case; it includes any folder suffix.
    case Name: return nameOf(rowIndex).toLower();
    case Memory: return qlonglong(row.memory);
    case Anonymous: return size(row.anon);
    case File: return size(row.file);
    case Swap: return size(row.swap);
    case Change: {
        const std::optional<int64_t>& change = changes_[size_t(rowIndex)];
        return change ? qlonglong(*change) : std::numeric_limits<qlonglong>::min();
    }
    default: return {};
    }
}

QVariant ApplicationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // Indexed by section, so the entries follow the column numbers. kExplained has no tooltip for
    // the name column.
    static const char* const kHeadings[] = {
        QT_TRANSLATE_NOOP("DetailsTexts", "Application"), QT_TRANSLATE_NOOP("DetailsTexts", "Memory"),
        QT_TRANSLATE_NOOP("DetailsTexts", "Own data"),    QT_TRANSLATE_NOOP("DetailsTexts", "Files"),
        QT_TRANSLATE_NOOP("DetailsTexts", "Swap"),        QT_TRANSLATE_NOOP("DetailsTexts", "Change (10 min)"),
    };
    static const char* const kExplained[] = {
        nullptr,
        QT_TRANSLATE_NOOP("DetailsTexts", "The memory the application holds in all"),
        QT_TRANSLATE_NOOP("DetailsTexts", "Memory the application fills with data of its own (anonymous memory)"),
        QT_TRANSLATE_NOOP("DetailsTexts", "Files the application has read into memory, and memory it shares"),
        QT_TRANSLATE_NOOP("DetailsTexts", "The application's memory moved out to swap"),
        QT_TRANSLATE_NOOP("DetailsTexts", "How much its memory grew or shrank in the last 10 minutes"),
    };
    if (role == Qt::DisplayRole)
        return DetailsTexts::text(kHeadings[section]);
    if (role == Qt::ToolTipRole && kExplained[section])
        return DetailsTexts::text(kExplained[section]);
    // A first click on a figure's header puts the largest first; on the name, A first.
    if (role == Qt::InitialSortOrderRole)
        return int(section == Name ? Qt::AscendingOrder : Qt::DescendingOrder);
    return {};
}

// With dynamic sorting off, the proxy does not re-sort or re-filter on each dataChanged, so rows
// stay where they are between readings until sort() or invalidateFilter() runs.
ApplicationFilter::ApplicationFilter(ApplicationModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , source_(source)
{
    setSourceModel(source);
    setSortRole(ApplicationModel::SortRole);
    setDynamicSortFilter(false);
}

void ApplicationFilter::setFilterText(const QString& text)
{
    // Surrounding spaces are ignored; invalidateFilter runs filterAcceptsRow again for every row.
    text_ = text.trimmed();
    invalidateFilter();
}

bool ApplicationFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (text_.isEmpty())
        return true;
    const ApplicationUsage& row = source_->rows()[size_t(sourceRow)];
    // Matches the shown name or the id, ignoring case.
    if (source_->nameOf(sourceRow).contains(text_, Qt::CaseInsensitive) || row.id.contains(text_, Qt::CaseInsensitive))
        return true;
    bool number = false;
    // Otherwise, a text that is a whole number matches the rows holding that pid. "12a" fails
    // toInt and matches nothing here.
    const int pid = text_.toInt(&number);
    return number && std::find(row.pids.begin(), row.pids.end(), pid) != row.pids.end();
}

ProcessModel::ProcessModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ProcessModel::setProcesses(std::vector<ProcessUsage> processes)
{
    // Any change in which pids appear, or in their order, resets the view.
    if (!sameItems(processes_, processes, [](const ProcessUsage& process) { return process.pid; })) {
        beginResetModel();
        processes_ = std::move(processes);
        endResetModel();
        return;
    }
    // When the pids are the same, only the span of changed rows is marked. For pids [10, 20] where
    // the memory of 20 changed, the span is rows 1..1.
    const auto [from, to] =
        changedSpan(processes_, processes, [](const ProcessUsage& a, const ProcessUsage& b, size_t) {
            return a.memory != b.memory || a.commandLine != b.commandLine || a.measuredByRss != b.measuredByRss;
        });
    processes_ = std::move(processes);
    if (from <= to)
        emit dataChanged(index(from, 0), index(to, ColumnCount - 1));
}

void ProcessModel::retranslate()
{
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
        case Memory: return DetailsTexts::size(process.memory);
        // The command line is cut to kShownLineLength; the tooltip holds it whole.
        case CommandLine: return DetailsTexts::shortened(process.commandLine, DetailsTexts::kShownLineLength);
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() != CommandLine)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == CommandLine)
        return DetailsTexts::plainToolTip(process.commandLine);
    return {};
}

QVariant ProcessModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeadings[] = {QT_TRANSLATE_NOOP("DetailsTexts", "PID"),
                                            QT_TRANSLATE_NOOP("DetailsTexts", "Memory"),
                                            QT_TRANSLATE_NOOP("DetailsTexts", "Command line")};
    // A section out of range gives an empty value.
    return section >= 0 && section < ColumnCount ? DetailsTexts::text(kHeadings[section]) : QVariant();
}
