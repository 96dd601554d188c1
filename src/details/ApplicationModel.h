#pragma once

#include "core/applications/ApplicationUsage.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <optional>
#include <vector>

// The applications table: name and icon, memory, anonymous, file-backed, swap, and
// the change over the last 10 minutes. A row keeps its place from one read to the
// next: the figures change in place, a new application comes last, one that ended
// goes; the order the user sees is the sorting proxy's (ApplicationFilter).
class ApplicationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Memory, Anonymous, File, Swap, Change, ColumnCount };
    // The value a column sorts by: a number for the figures, the name in lower case.
    static constexpr int SortRole = Qt::UserRole;

    explicit ApplicationModel(QObject* parent = nullptr);

    // changes: by row, the change over 10 minutes where known.
    void setRows(std::vector<ApplicationUsage> rows, std::vector<std::optional<int64_t>> changes);
    // Tells the views that every text is now in the language in use.
    void retranslate();
    const std::vector<ApplicationUsage>& rows() const { return rows_; }
    // The first row with this id, and the row with this key(); -1 for none.
    int rowOf(const QString& id) const;
    int rowOfKey(const QString& key) const;
    // The row's name as the table shows it: with its folder where two programs share it.
    QString nameOf(int row) const;
    // The ids of the applications that are paused: their rows say so after the name.
    void setPausedIds(const QStringList& ids);
    const QStringList& pausedIds() const { return pausedIds_; }
    bool isPaused(const ApplicationUsage& row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant iconOf(const ApplicationUsage& row) const;
    QVariant sortValue(int row, int column) const;
    void findSharedNames();

    std::vector<ApplicationUsage> rows_;
    std::vector<std::optional<int64_t>> changes_;
    QStringList pausedIds_;
    QSet<QString> sharedNames_; // names of programs that more than one row holds
    mutable QHash<QString, QVariant> icons_;
};

// The applications as the table shows them: sorted only when asked (sort(), a click
// on a column's header), never because a figure changed, so that no row moves under
// the pointer; and narrowed to the rows whose name or id holds the filter text, or
// that hold a process of that id.
class ApplicationFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ApplicationFilter(ApplicationModel* source, QObject* parent = nullptr);
    void setFilterText(const QString& text);
    // Sorts again by the column and order chosen last.
    void sortAgain() { sort(sortColumn(), sortOrder()); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ApplicationModel* source_;
    QString text_;
};

// The processes of the selected application: pid, command line, memory.
class ProcessModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pid, Memory, CommandLine, ColumnCount };

    explicit ProcessModel(QObject* parent = nullptr);
    void setProcesses(std::vector<ProcessUsage> processes);
    // Tells the views that every text is now in the language in use.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ProcessUsage> processes_;
};
